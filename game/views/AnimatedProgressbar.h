// A horizontal bar whose textured fill shrinks and grows with a fill fraction while its texture
// scrolls. The bar scales toward its pivot and shows a matching slice of the texture, so the
// texture keeps its on-screen density at any fill. The fuel meter and the loading screen use it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/RawImage.h"

class AnimatedProgressbar : public Component {
public:
    // Set by the scene.
    Ref<RawImage> m_barUI;
    float m_speed = 0;      // texture units scrolled per frame (not per second)
    float m_fillAmount = 0; // the initial fill, 0..1

    float FillAmount() const { return m_fillAmount; }
    // Clamped to 0..1; initialises the bar first when its creation step has not run yet.
    void SetFillAmount(float value);

protected:
    void Awake() override;
    void Update() override;

private:
    void Init();

    float m_initUvRectWidth = 0;
    bool m_isInit = false;
};
