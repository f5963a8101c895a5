/*
 * Turns a UI render list and overlay callbacks into textured quads and draws them in as few calls
 * as their order allows. Draw first records: items, then overlays, pass through Quad, which
 * appends vertices and extends or opens a batch, while textures and new glyphs are uploaded on the
 * way. Only then does it set the GL state and let Flush submit everything. Later quads cover
 * earlier ones, as there is no depth test. Positions are framebuffer pixels with y running up from
 * the bottom. A current GL context is needed from construction through destruction.
 */
#include "engine/render/backend/UIRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/TextLayout.h"
#include "engine/render/backend/Font.h"
#include "engine/render/backend/GLUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIRenderList.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// highp, as the scene's shaders: mediump costs the software rasteriser several times as much.
const char* const UI_VS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape; // pixel offset from the rect's centre, half size
layout(location = 4) in vec2 aParams; // corner radius, mode
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec4 vShape;
out vec2 vParams;
void main() {
    vUV = aUV;
    vColor = aColor;
    vShape = aShape;
    vParams = aParams;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The corner part computes the signed pixel distance d from the rounded outline, negative inside,
// and fades alpha over one pixel around it. With half size 50 x 20 and radius 10, the middle of
// the right edge has q = (10, -10), so d = 0 and half the alpha stays; the square corner has q =
// (10, 10), d about 4.1, and vanishes.
const char* const UI_FS = R"(#version 300 es
precision highp float;
in vec2 vUV;
in vec4 vColor;
in vec4 vShape;
in vec2 vParams;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUV);
    // Mode 1 is glyph coverage in the red channel, mode 2 a plain colour over whatever texture
    // its batch has bound; otherwise an image times the colour.
    vec4 c = vParams.y > 1.5   ? vColor
             : vParams.y > 0.5 ? vec4(vColor.rgb, vColor.a * t.r)
                               : vColor * t;
    float r = vParams.x;
    if (r > 0.0) {
        vec2 q = abs(vShape.xy) - (vShape.zw - vec2(r));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    fragColor = c;
}
)";

// Fourteen floats in the order of the shader's attribute locations; Setup's size table must change
// along with them. The offset lx, ly is kept unturned, so rounded corners turn with their quad.
struct Vertex {
    float x, y, u, v;
    float r, g, b, a;
    float lx, ly, hw, hh;
    float radius, mode;
};

// A plain colour reads no texture, so its quads join any batch: the loading screen is one draw
// with one texture, and the software rasteriser builds one fragment routine for it, not two.
constexpr GLuint PLAIN = 0;
constexpr float PLAIN_MODE = 2;

// A run of consecutive quads drawn with one texture. Quads are never reordered between batches,
// which keeps the painting order.
struct Batch {
    GLuint texture = PLAIN; // PLAIN while only plain quads are in it
    int firstQuad = 0;
    int quads = 0;
};

// For a glyph atlas, id 0 means its texture has not been made yet, and the size turns pixel boxes
// into uv.
struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
};

// Counted in calls of Draw: an atlas last used in frame 100 is kept through frame 400 and dropped
// in frame 401.
constexpr int ATLAS_KEEP_FRAMES = 300;

UIColor Grey(UIColor c, float amount) {
    const float l = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
    return {c.r + (l - c.r) * amount, c.g + (l - c.g) * amount, c.b + (l - c.b) * amount, c.a};
}

UIColor Darker(UIColor c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

} // namespace

// Overlays are handed this same object as their painter, so what they draw joins the batches of
// the items.
struct UIRenderer::Impl : OverlayPainter {
    std::unique_ptr<Font> font;
    const RenderAssets* assets = nullptr;
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0;
    int uScreen = -1;
    size_t vboCapacity = 0;
    // How many quads the index buffer covers; it only grows.
    int iboQuads = 0;
    // Bound for a batch that stayed plain to its end, so the sampler has a complete texture even
    // though the colour ignores it.
    GLuint white = 0;
    std::map<std::string, Texture, std::less<>> textures; // by asset key
    // Starts at a value meant to differ from a real version, so the first Draw also takes over the
    // asset pointer.
    uint64_t assetsVersion = ~0ull;
    struct AtlasTexture {
        Texture texture;
        uint64_t lastUsed = 0;
    };
    // By font size in whole pixels. Map nodes stay put on insertion, so references handed out by
    // Atlas hold until the entry is erased.
    std::map<int, AtlasTexture> atlases;
    // Not emptied when the assets change, so a message appears at most once in the renderer's
    // life.
    std::set<std::string, std::less<>> warned;
    // Four for each quad; Flush relies on this to count quads and build indices.
    std::vector<Vertex> vertices;
    std::vector<Batch> batches;
    uint64_t frame = 0;
    int width = 1, height = 1;
    // 1 at a framebuffer height of 1920, so corner radii and button depth grow with the window.
    float uiScale = 1;
    int drawCalls = 0;
    // The turn of the item being drawn: every quad turns about `turnAt`.
    float turnCos = 1, turnSin = 0;
    // Needs no reset after an item, since Quad reads it only while turnSin is not zero.
    float turnX = 0, turnY = 0;

    void Setup();
    GLuint Upload(const ImageData& image, bool repeat);
    const Texture* AssetTexture(std::string_view name);
    const Texture* SpriteTexture(std::string_view sheet, int index);
    const Texture& Atlas(int pixels);
    void UploadGlyph(const Texture& texture, const GlyphAtlas& atlas, const BakedGlyph& glyph);
    void WarnOnce(const std::string& what);

    void Quad(GLuint texture, Rect r, Rect uv, UIColor c, float radius, float mode);
    bool ClearsForFirstQuad();
    void Flush();

    void DrawItem(const UIDrawItem& item, float dy);
    void DrawRuns(const std::vector<TextRun>& runs, Rect rect, float pixels, UIColor color,
                  TextAlignment alignment);

    // OverlayPainter
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    void FillRect(Rect rect, UIColor color, float cornerRadius) override {
        Quad(PLAIN, rect, {0, 0, 1, 1}, color, cornerRadius, PLAIN_MODE);
    }
    void DrawTexture(Rect rect, std::string_view name, UIColor tint) override {
        const Texture* t = AssetTexture(name);
        Quad(t ? t->id : PLAIN, rect, {0, 0, 1, 1}, tint, 0, t ? 0 : PLAIN_MODE);
    }
    void DrawText(std::string_view text, Rect rect, float pixels, UIColor color,
                  TextAlignment alignment) override {
        DrawRuns(ParseTextRuns(text), rect, pixels, color, alignment);
    }
};

void UIRenderer::Impl::Setup() {
    program = gl_util::MakeProgram("ui", UI_VS, UI_FS);
    uScreen = gl_util::Uniform(program, "uScreen");
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = sizeof(Vertex);
    const int sizes[] = {2, 2, 4, 4, 2};
    int offset = 0;
    // The byte offsets follow from the sizes: the attributes start at floats 0, 2, 4, 8 and 12.
    for (int a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        offset += sizes[a];
    }
    glBindVertexArray(0);
    const uint8_t pixel[4] = {255, 255, 255, 255};
    white = Upload(ImageData{.width = 1, .height = 1, .rgba = {pixel, pixel + 4}}, true);
}

// The caller owns the returned texture, which is also left bound. There are no mipmaps, so the
// minifying filter must be set: GL's default one needs them and would leave the texture
// incomplete.
GLuint UIRenderer::Impl::Upload(const ImageData& image, bool repeat) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return id;
}

void UIRenderer::Impl::WarnOnce(const std::string& what) {
    if (warned.insert(what).second) Log::Warning("render: " + what);
}

// Null means the caller should draw a plain quad instead. A miss is not cached, so the name is
// looked up again on each use, and only the warning is held back. The key prefix keeps texture
// names apart from sprite keys in the shared map.
const Texture* UIRenderer::Impl::AssetTexture(std::string_view name) {
    if (name.empty()) return nullptr;
    const std::string key = "t:" + std::string(name);
    if (auto it = textures.find(key); it != textures.end()) return &it->second;
    const ImageData* image = assets ? assets->Texture(name) : nullptr;
    if (!image) {
        WarnOnce("no texture named \"" + std::string(name) + "\"; drawn in plain colour");
        return nullptr;
    }
    // Repeats at the edges, so a raw image whose uvRect is 3 wide shows the picture three times
    // side by side.
    Texture t{Upload(*image, true), image->width, image->height};
    return &textures.emplace(key, t).first->second;
}

const Texture* UIRenderer::Impl::SpriteTexture(std::string_view sheet, int index) {
    const std::string key = "s:" + std::string(sheet) + "#" + std::to_string(index);
    if (auto it = textures.find(key); it != textures.end()) return &it->second;
    const ImageData* image = assets ? assets->Sprite(sheet, index) : nullptr;
    if (!image) {
        WarnOnce("no sprite " + std::to_string(index) + " in sheet \"" + std::string(sheet) +
                 "\"; drawn as a dot");
        return nullptr;
    }
    // Clamped, since with linear filtering a repeating sprite would bleed its opposite edge into
    // its border.
    Texture t{Upload(*image, false), image->width, image->height};
    return &textures.emplace(key, t).first->second;
}

// Marks the size as used in this frame even when the texture exists already; that mark is what
// keeps it from being dropped at the end of Draw.
const Texture& UIRenderer::Impl::Atlas(int pixels) {
    AtlasTexture& entry = atlases[pixels];
    entry.lastUsed = frame;
    if (entry.texture.id) return entry.texture;
    // Made with the glyphs drawn so far; the rest go up one by one as they are first drawn.
    const GlyphAtlas& atlas = font->Atlas(pixels);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // One byte a texel, so rows need not be a multiple of four bytes long, which GL's default
    // alignment assumes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.coverage.data());
    // Glyphs land texel on pixel, so nearest sampling keeps them sharp.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    entry.texture = {id, atlas.width, atlas.height};
    return entry.texture;
}

// A glyph drawn into the atlas after its texture was made: only its own rectangle goes up.
void UIRenderer::Impl::UploadGlyph(const Texture& texture, const GlyphAtlas& atlas,
                                   const BakedGlyph& glyph) {
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The source rows are as wide as the atlas, not the glyph. In an atlas 256 wide, a glyph at
    // (10, 3) starts at byte 3 * 256 + 10 = 778, and its next row lies 256 bytes on.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, atlas.width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, glyph.x0, glyph.y0, glyph.x1 - glyph.x0, glyph.y1 - glyph.y0,
                    GL_RED, GL_UNSIGNED_BYTE,
                    atlas.coverage.data() + glyph.x0 + static_cast<size_t>(glyph.y0) * atlas.width);
    // Back to the default, or later texture uploads would step through their rows with the atlas's
    // width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Only records; nothing reaches GL before Flush. A plain quad joins whatever batch is open, and a
// batch that is still plain takes on the first real texture that comes. So plain, A, plain, B
// becomes two batches: the first three quads with A, then B alone.
void UIRenderer::Impl::Quad(GLuint texture, Rect r, Rect uv, UIColor c, float radius, float mode) {
    // Empty and fully transparent quads stop here, so they cannot split a batch.
    if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
    if (batches.empty() ||
        (texture != PLAIN && batches.back().texture != PLAIN && batches.back().texture != texture))
        batches.push_back({texture, static_cast<int>(vertices.size() / 4), 0});
    else if (batches.back().texture == PLAIN)
        batches.back().texture = texture;
    ++batches.back().quads;
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // At most half the shorter side: a 100 x 40 quad asked for radius 30 gets 20 and has fully
    // round ends.
    radius = std::min(radius, std::min(hw, hh));
    // A plain quad reads one texel of whatever its batch binds, which keeps its samples in cache.
    if (mode == PLAIN_MODE) uv = {0, 0, 0, 0};
    // uv's y runs down the image: its top row is v = uv.y.
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    // The turn is counter-clockwise for a positive angle, as y runs up: at a quarter turn, a point
    // 10 right of the pivot lands 10 above it.
    auto vertex = [&](float x, float y, float u, float v, float lx, float ly) {
        if (turnSin != 0) {
            const float dx = x - turnX, dy = y - turnY;
            x = turnX + dx * turnCos - dy * turnSin;
            y = turnY + dx * turnSin + dy * turnCos;
        }
        vertices.push_back({x, y, u, v, c.r, c.g, c.b, c.a, lx, ly, hw, hh, radius, mode});
    };
    // Bottom left first, then counter-clockwise. The index pattern in Flush and the corner checks
    // in ClearsForFirstQuad both depend on this order.
    vertex(r.x, r.y, u0, v1, -hw, -hh);
    vertex(r.XMax(), r.y, u1, v1, hw, -hh);
    vertex(r.XMax(), r.YMax(), u1, v0, hw, hh);
    vertex(r.x, r.YMax(), u0, v0, -hw, hh);
}

// A first quad that is plain, opaque and covers the whole framebuffer (a screen's background)
// is a clear: the same pixels, without shading and blending every one of them.
bool UIRenderer::Impl::ClearsForFirstQuad() {
    // Flush calls this only with vertices recorded, so the first four exist. They share one
    // colour, radius and mode, so looking at the first is enough.
    const Vertex* v = vertices.data();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (v[0].mode != PLAIN_MODE || v[0].a < 1 || v[0].radius != 0) return false;
    // Corners in Quad's order, unturned and at or beyond the framebuffer's edges.
    if (v[0].x > 0 || v[0].y > 0 || v[2].x < w || v[2].y < h) return false;
    // The sides must be parallel to the axes; a turned quad could pass the two corner tests above
    // and still leave parts of the framebuffer uncovered.
    if (v[1].x != v[2].x || v[1].y != v[0].y || v[3].x != v[0].x || v[3].y != v[2].y) return false;
    glClearColor(v[0].r, v[0].g, v[0].b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
}

void UIRenderer::Impl::Flush() {
    if (vertices.empty()) return;
    const int quads = static_cast<int>(vertices.size() / 4);
    // The index pattern is the same for any content, so it is rebuilt only when more quads come
    // than it covers, with room for twice as many. Quad 1, for instance, uses 4, 5, 6 and 4, 6, 7.
    if (quads > iboQuads) {
        iboQuads = quads * 2;
        std::vector<uint32_t> indices;
        indices.reserve(static_cast<size_t>(iboQuads) * 6);
        for (uint32_t q = 0; q < static_cast<uint32_t>(iboQuads); ++q)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(q * 4 + k);
        // The element buffer binding belongs to the vertex array, so that has to be bound first.
        glBindVertexArray(vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
    }
    gl_util::Upload(GL_ARRAY_BUFFER, vbo, vertices.data(), vertices.size() * sizeof(Vertex),
                    vboCapacity);
    glBindVertexArray(vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glActiveTexture(GL_TEXTURE0);
    for (Batch& b : batches) {
        // Only the first batch can start at quad 0. When the clear stands in for its first quad,
        // the batch begins one quad later, and is skipped if nothing else was in it.
        if (b.firstQuad == 0 && ClearsForFirstQuad()) {
            ++b.firstQuad;
            --b.quads;
        }
        if (b.quads == 0) continue;
        glBindTexture(GL_TEXTURE_2D, b.texture == PLAIN ? white : b.texture);
        // The offset is in bytes, six indices of four bytes for each quad: a batch from quad 5 on
        // starts at byte 120.
        glDrawElements(GL_TRIANGLES, b.quads * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(b.firstQuad) * 6 * 4));
        ++drawCalls;
    }
    // Emptied each time, so no batch carries a texture id into a later frame, where that texture
    // may have been deleted.
    vertices.clear();
    batches.clear();
}

void UIRenderer::Impl::DrawRuns(const std::vector<TextRun>& runs, Rect rect, float size,
                                UIColor color, TextAlignment alignment) {
    if (!font) {
        WarnOnce("no font loaded; text is not drawn");
        return;
    }
    // Layout and atlas both use the whole pixel size, so their measures agree. A size of 0.4
    // rounds to 0 and draws nothing.
    const int pixels = static_cast<int>(std::lround(size));
    if (pixels < 1 || runs.empty()) return;
    const TextLayoutResult layout =
        LayOutText(runs, static_cast<float>(pixels), rect, alignment, *font);
    // Fetched before any glyph is asked for: a new texture takes the atlas as it stands, and the
    // loop below adds each fresh glyph to it.
    const Texture& atlasTexture = Atlas(pixels);
    GlyphAtlas& atlas = font->Atlas(pixels);
    const float aw = static_cast<float>(atlasTexture.width),
                ah = static_cast<float>(atlasTexture.height);
    // A soft drop shadow first, so text reads over the sky and the grass alike.
    const float drop = std::max(1.0f, std::round(static_cast<float>(pixels) * 0.06f));
    // The alpha follows the text's, so the shadow fades out along with it.
    const UIColor shadow{0.05f, 0.07f, 0.15f, color.a * 0.45f};
    for (int pass = 0; pass < 2; ++pass) {
        // The shadow goes right by half the drop and down by all of it: size 40 gives a drop of 2,
        // so 1 right and 2 down. Finishing the shadow pass for all glyphs first keeps a shadow
        // from falling on a neighbouring letter.
        const float dx = pass == 0 ? drop * 0.5f : 0, dy = pass == 0 ? -drop : 0;
        for (const LaidGlyph& g : layout.glyphs) {
            if (g.kind == LaidGlyph::Kind::Sprite) {
                const float side = static_cast<float>(pixels) * SPRITE_SIZE;
                const Rect box{g.x + dx, g.baseline - static_cast<float>(pixels) * SPRITE_DROP + dy,
                               side, side};
                if (pass == 0) {
                    // A sprite's shadow is a disc of its box's size, not its outline, and needs no
                    // texture.
                    FillRect({box.x, box.y, box.width, box.height}, shadow, side * 0.5f);
                    continue;
                }
                const Texture* t = SpriteTexture(g.run->sheet, g.run->index);
                if (t)
                    Quad(t->id, box, {0, 0, 1, 1}, {1, 1, 1, color.a}, 0, 0);
                else
                    FillRect(box, color, side * 0.5f);
                continue;
            }
            bool fresh = false;
            const BakedGlyph& b = atlas.Glyph(g.codepoint, &fresh);
            // A glyph without pixels has nothing to upload or draw; its place in the line is
            // already settled by the layout.
            if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
            // Uploaded while quads are still being recorded, so the texture is complete by the
            // time Flush draws from it.
            if (fresh) UploadGlyph(atlasTexture, atlas, b);
            // The glyph offsets run down from the baseline while the screen's y runs up. With yoff
            // -30 and yoff2 5, the quad starts 5 below the baseline and is 35 high, reaching 30
            // above it.
            const Rect quad{g.x + b.xoff + dx, g.baseline - b.yoff2 + dy, b.xoff2 - b.xoff,
                            b.yoff2 - b.yoff};
            const Rect uv{b.x0 / aw, b.y0 / ah, (b.x1 - b.x0) / aw, (b.y1 - b.y0) / ah};
            Quad(atlasTexture.id, quad, uv, pass == 0 ? shadow : color, 0, 1);
        }
    }
}

// dy is how far the item is sunk, in pixels. At scale 1, a 400 x 100 item gets radius 20, a fifth
// of its shorter side, while a 300 x 200 one is held at 28.
void UIRenderer::Impl::DrawItem(const UIDrawItem& item, float dy) {
    Rect rect = item.rect;
    rect.y -= dy;
    // Rounded corners on everything short of full-screen panels.
    const bool panel = rect.width >= static_cast<float>(width) - 1 &&
                       rect.height >= static_cast<float>(height) - 1;
    const float radius =
        panel ? 0 : std::min(std::min(rect.width, rect.height) * 0.2f, 28 * uiScale);
    // A turned item turns about its own centre, a pressed one after it went down, so a button
    // sinks straight down whatever its turn.
    if (item.rotation != 0) {
        turnCos = std::cos(item.rotation);
        turnSin = std::sin(item.rotation);
        const Vec2 centre = rect.Center();
        turnX = centre.x;
        turnY = centre.y;
    }
    switch (item.kind) {
    case UIDrawItem::Kind::Image: {
        const Texture* t = AssetTexture(item.image);
        Quad(t ? t->id : PLAIN, rect, {0, 0, 1, 1}, item.color, t ? 0 : radius, t ? 0 : PLAIN_MODE);
        break;
    }
    case UIDrawItem::Kind::RawImage: {
        const Texture* t = AssetTexture(item.image);
        Quad(t ? t->id : PLAIN, rect, item.uvRect, item.color, radius * 0.5f, t ? 0 : PLAIN_MODE);
        break;
    }
    case UIDrawItem::Kind::Text:
        if (item.runs) DrawRuns(*item.runs, rect, item.fontSize, item.color, item.alignment);
        break;
    }
    // Overlays and later items go through the same Quad and would otherwise inherit this turn.
    turnCos = 1;
    turnSin = 0;
}

// The font may be null: text is then skipped with a single warning. The assets pointer is not
// owned and is read again on every Draw.
UIRenderer::UIRenderer(std::unique_ptr<Font> font, const RenderAssets* assets)
    : _impl(std::make_unique<Impl>()), _assets(assets) {
    _impl->font = std::move(font);
    _impl->Setup();
}

UIRenderer::~UIRenderer() {
    Impl& s = *_impl;
    for (auto& [key, t] : s.textures) glDeleteTextures(1, &t.id);
    for (auto& [px, a] : s.atlases) glDeleteTextures(1, &a.texture.id);
    glDeleteTextures(1, &s.white);
    glDeleteBuffers(1, &s.vbo);
    glDeleteBuffers(1, &s.ibo);
    glDeleteVertexArrays(1, &s.vao);
    if (s.program) glDeleteProgram(s.program);
}

int UIRenderer::DrawCalls() const { return _impl->drawCalls; }
size_t UIRenderer::BakedSizes() const { return _impl->atlases.size(); }

// Items are painted in list order and overlays on top of them all. The asset check has to come
// before recording, since it deletes textures whose ids would otherwise already sit in batches.
void UIRenderer::Draw(const UIRenderList& list, const std::vector<Overlay>& overlays, int width,
                      int height) {
    Impl& s = *_impl;
    ++s.frame;
    s.drawCalls = 0;
    // At least 1, since the vertex shader divides by the screen size.
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
    s.uiScale = static_cast<float>(s.height) / 1920.0f;
    // Replaced artwork is uploaded again on its next use.
    const uint64_t version = _assets ? _assets->Version() : 0;
    if (version != s.assetsVersion || s.assets != _assets) {
        for (auto& [key, t] : s.textures) glDeleteTextures(1, &t.id);
        s.textures.clear();
        s.assets = _assets;
        s.assetsVersion = version;
    }

    // Button faces: raised when up, pushed into their shadow when pressed, grey when disabled.
    // A pressed button's labels and icons go down with it.
    struct Face {
        const Graphic* graphic;
        const SceneObject* object;
        ButtonLook look;
    };
    std::vector<Face> faces;
    // Collected before anything is drawn, so a label finds its pressed button wherever the two
    // stand in the list. Only a button's target graphic counts as its face.
    for (const UIDrawItem& item : list.Items()) {
        const SceneObject& o = item.graphic->GetObject();
        if (const Button* b = o.GetComponent<Button>(); b && b->TargetGraphic() == item.graphic)
            faces.push_back({item.graphic, &o, b->Look()});
    }
    // In whole pixels: 11 at a height of 1920, 6 at 960.
    const float depth = std::round(10 * s.uiScale + 1);
    for (const UIDrawItem& item : list.Items()) {
        const Face* face = nullptr;
        float dy = 0;
        for (const Face& f : faces) {
            if (f.graphic == item.graphic) face = &f;
            if (f.look == ButtonLook::Pressed &&
                item.graphic->GetTransform().IsChildOf(f.object->GetTransform()))
                dy = depth;
            if (f.look == ButtonLook::Pressed && f.graphic == item.graphic) dy = depth;
        }
        if (!face) {
            s.DrawItem(item, dy);
            continue;
        }
        // A copy, as the list is const and the colour may change. Greying comes before the base is
        // derived, so a disabled button's base is grey as well.
        UIDrawItem drawn = item;
        if (face->look == ButtonLook::Disabled) drawn.color = Grey(drawn.color, 0.8f);
        if (face->look != ButtonLook::Pressed) {
            UIDrawItem base = drawn;
            // Without an image name the base becomes a plain rounded shape in the darker colour,
            // drawn lower so that its bottom edge shows beneath the face.
            base.image = {};
            base.color = Darker(drawn.color, 0.62f);
            base.color.a = drawn.color.a;
            s.DrawItem(base, depth);
        }
        s.DrawItem(drawn, dy);
    }
    for (const Overlay& overlay : overlays) overlay(s);

    // Atlases of sizes no longer in use go, so a resized window keeps only what it draws.
    for (auto it = s.atlases.begin(); it != s.atlases.end();) {
        // Runs before Flush, yet cannot delete a texture that waits in a batch: an atlas used in
        // this frame has an age of 0.
        if (s.frame - it->second.lastUsed > ATLAS_KEEP_FRAMES) {
            glDeleteTextures(1, &it->second.texture.id);
            // The font exists here, because DrawRuns returns before making an atlas when there is
            // none.
            s.font->DropAtlas(it->first);
            it = s.atlases.erase(it);
        } else {
            ++it;
        }
    }

    glViewport(0, 0, s.width, s.height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so an opaque frame stays opaque: a half-transparent quad over
    // alpha 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.program);
    glUniform2f(s.uScreen, static_cast<float>(s.width), static_cast<float>(s.height));
    // Matches texture unit 0, which Flush makes active before binding each batch's texture.
    glUniform1i(gl_util::Uniform(s.program, "uTex"), 0);
    s.Flush();
    // Blending is switched off again, but the depth test and face culling stay off, so a later
    // pass that needs them must enable them itself.
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}
