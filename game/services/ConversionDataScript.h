// Starts the conversion-data SDK on the first frame with the app's developer key and app id,
// as its receiver when asked to be one; what it receives it only logs through the SDK's
// logger. Survives scene changes.
#pragma once

#include "game/foundation/SingletonBehaviour.h"
#include "platform/conversion/ConversionData.h"

#include <string>

class ConversionDataScript : public SingletonBehaviour<ConversionDataScript>,
                             public ConversionDataReceiver {
public:
    // Set by the scene.
    std::string devKey; // secret: never logged or shown
    std::string appID;
    bool isDebug = false;
    bool getConversionData = false;

    // Called by the SDK on the frame loop.
    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;

protected:
    void Start() override;
    void OnDestroy() override;
};
