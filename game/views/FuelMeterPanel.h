// The boost-fuel meter shown while the thrown weapon flies: its bar follows the weapon's fuel
// rate, and its animations run in real time so they keep their pace in slow motion.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/views/AnimatedProgressbar.h"

class FuelMeterPanel : public Component {
public:
    // Set by the scene.
    Ref<AnimatedProgressbar> _fuelBar;
    Ref<Animator> _animator;

    // The bar's fill, 0..1.
    float FillAmount() const;
    void SetFillAmount(float value);
    // Activate / deactivate the panel's own object.
    void Show();
    void Hide();

protected:
    void Start() override;
};
