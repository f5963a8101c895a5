/*
 * Applies the fill to both the bar's x scale and its texture width, while Update shifts the
 * texture's x each frame. Both setup paths go through Init, which does its work once.
 */
#include "game/views/AnimatedProgressbar.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <algorithm>

void AnimatedProgressbar::Awake() { Init(); }

void AnimatedProgressbar::Init() {
    if (m_isInit) return;
    // Set before SetFillAmount, which calls Init again and would otherwise recurse without end.
    m_isInit = true;
    if (m_barUI) m_initUvRectWidth = m_barUI->UVRect().width;
    SetFillAmount(m_fillAmount);
}

void AnimatedProgressbar::SetFillAmount(float value) {
    Init();
    // NaN fails both comparisons of clamp's contract; it reads as empty.
    m_fillAmount = value > 0 ? std::min(value, 1.0f) : 0.0f;
    RawImage* bar = m_barUI.Get();
    if (!bar) return;
    Transform& t = bar->GetTransform();
    Vec3 scale = t.LocalScale();
    scale.x = m_fillAmount;
    t.SetLocalScale(scale);
    Rect uv = bar->UVRect();
    // Scaled from the initial width, not the current one, so repeated calls don't compound: 4 at
    // half fill is 2 each time.
    uv.width = m_initUvRectWidth * m_fillAmount;
    bar->SetUVRect(uv);
}

void AnimatedProgressbar::Update() {
    RawImage* bar = m_barUI.Get();
    if (!bar) return;
    Rect uv = bar->UVRect();
    uv.x -= m_speed;
    bar->SetUVRect(uv);
}
