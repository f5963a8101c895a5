/*
 * Hands the scene's settings to the SDK in one pass, the logging switch first, then the keys and
 * receiver, then the start, and writes each answer to the SDK's log under a fixed label.
 */
#include "game/services/ConversionDataScript.h"

#include "engine/core/SceneObject.h"

void ConversionDataScript::Start() {
    ConversionDataSdk& sdk = ConversionDatas::Of(GetEngine());
    sdk.SetDebugLogging(isDebug);
    // With getConversionData off the receiver is null, so this call signs the object up for no
    // answers.
    sdk.Init(devKey, appID, getConversionData ? this : nullptr);
    sdk.Start();
    GetObject().GetScene().KeepOnSceneChange(GetObject());
}

// The SDK outlives the scenes; an answer arriving later must not reach a destroyed receiver.
void ConversionDataScript::OnDestroy() { ConversionDatas::Of(GetEngine()).ForgetReceiver(this); }

// The label differs from the method's name: look for didReceiveConversionData in the log.
void ConversionDataScript::onConversionDataSuccess(const std::string& conversionData) {
    ConversionDatas::Of(GetEngine()).Log("didReceiveConversionData", conversionData);
}

void ConversionDataScript::onConversionDataFail(const std::string& error) {
    ConversionDatas::Of(GetEngine()).Log("didReceiveConversionDataWithError", error);
}

void ConversionDataScript::onAppOpenAttribution(const std::string& attributionData) {
    ConversionDatas::Of(GetEngine()).Log("onAppOpenAttribution", attributionData);
}

void ConversionDataScript::onAppOpenAttributionFailure(const std::string& error) {
    ConversionDatas::Of(GetEngine()).Log("onAppOpenAttributionFailure", error);
}
