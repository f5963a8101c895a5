// The conversion-data double for tests: records each call in order ("SetDebugLogging true",
// "Init dev app receiver", "Start", ...) and the logger's lines, and lets the test call the
// receiver as the SDK would.
#pragma once

#include "platform/conversion/ConversionData.h"

#include <string>
#include <vector>

class RecordingConversionData final : public ConversionDataSdk {
public:
    void SetDebugLogging(bool on) override {
        calls.push_back(std::string("SetDebugLogging ") + (on ? "true" : "false"));
    }
    void Init(const std::string& devKey, const std::string& appId,
              ConversionDataReceiver* r) override {
        calls.push_back("Init " + devKey + " " + appId + (r ? " receiver" : " none"));
        receiver = r;
    }
    void Start() override { calls.push_back("Start"); }
    void ForgetReceiver(ConversionDataReceiver* r) override {
        calls.push_back("ForgetReceiver");
        if (receiver == r) receiver = nullptr;
    }
    void Log(std::string_view label, std::string_view text) override {
        lines.push_back(std::string(label) + " " + std::string(text));
    }

    std::vector<std::string> calls;
    std::vector<std::string> lines;
    ConversionDataReceiver* receiver = nullptr;
};
