// Reading the frame back and writing it as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// RGBA rows from the top, alpha opaque.
struct FramePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The bound framebuffer's pixels; needs a current GL context.
FramePixels ReadFramePixels(int width, int height);
// Empty on success, otherwise the reason, naming the file.
std::string WritePng(const std::string& path, const FramePixels& pixels);
