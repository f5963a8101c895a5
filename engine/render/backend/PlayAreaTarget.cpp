/*
 * Keeps one offscreen framebuffer with colour and depth renderbuffers and copies its colour into
 * the window. A frame calls Begin, draws, then calls End; the buffers are kept from frame to frame
 * and remade only when the size changes. The context that made them must be current in each call,
 * the destructor included.
 */
#include "engine/render/backend/PlayAreaTarget.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

PlayAreaTarget::~PlayAreaTarget() { Release(); }

void PlayAreaTarget::Release() {
    if (_framebuffer) glDeleteFramebuffers(1, &_framebuffer);
    if (_color) glDeleteRenderbuffers(1, &_color);
    if (_depth) glDeleteRenderbuffers(1, &_depth);
    // Zeroed names and sizes make the next Begin build everything anew.
    _framebuffer = _color = _depth = 0;
    _width = _height = 0;
}

void PlayAreaTarget::Begin(int width, int height) {
    if (!_framebuffer || width != _width || height != _height) {
        Release();
        glGenFramebuffers(1, &_framebuffer);
        glGenRenderbuffers(1, &_color);
        glGenRenderbuffers(1, &_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, _color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, _depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            Log::Error("render: the play area's offscreen target is incomplete");
        _width = width;
        _height = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
}

void PlayAreaTarget::End(PixelSize drawable, PixelRect area, UIColor sides) {
    // Binds the window for both drawing and reading, so the clear below fills all of it, sides
    // included.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawable.width, drawable.height);
    glClearColor(sides.r, sides.g, sides.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Only the read side moves to the offscreen target; the window stays the draw side of the
    // copy. `area` must have the size given to Begin, or the blit would scale.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    // Same size on both sides: a plain copy, no filtering.
    glBlitFramebuffer(0, 0, _width, _height, area.x, area.y, area.x + area.width,
                      area.y + area.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}
