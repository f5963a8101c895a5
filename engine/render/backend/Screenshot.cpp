/*
 * Copies the bound framebuffer into top-down RGBA rows and writes such a frame as a PNG, returning
 * any failure as text.
 */
#include "engine/render/backend/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

FramePixels ReadFramePixels(int width, int height) {
    FramePixels f{width, height, {}};
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    f.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // OpenGL hands back the bottom row first, so with a height of 3, output row 0 comes from row
    // 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&f.rgba[static_cast<size_t>(y) * row],
                    &bottomUp[static_cast<size_t>(height - 1 - y) * row], row);
    for (size_t i = 3; i < f.rgba.size(); i += 4) f.rgba[i] = 255;
    return f;
}

std::string WritePng(const std::string& path, const FramePixels& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0) return "no frame to write to " + path;
    // Cleared first, so an error left by an earlier call is not blamed on this write.
    errno = 0;
    if (!stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(),
                        pixels.width * 4))
        return "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
    return {};
}
