// The label that shows the measured distance, in metres with two decimals ("12.34 m").
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

#include <string>

class DistanceView : public Component {
public:
    // Set by the scene.
    Ref<Text> _distanceText;

    // "2.50 m" for 2.5; two decimals, a point as the separator, whatever the locale.
    static std::string Format(double distance);

    void SetDistance(double distance);
    // Shows the view's object; the text stays as it is.
    void Show();
    // Hides the view's object and puts the text back to "0.00 m".
    void Hide();
};
