#include "game/views/NavToPlayView.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

void NavToPlayView::Show() {
    if (_isVisible) return;
    _isVisible = true;
    // Show may come before the first frame, which is where the group is normally found.
    if (!_cg) _cg = GetComponent<CanvasGroup>();
    if (_cg) _cg->SetAlpha(0);
    GetObject().SetActive(true);
}

void NavToPlayView::Hide() { _isVisible = false; }

void NavToPlayView::Start() { _cg = GetComponent<CanvasGroup>(); }

void NavToPlayView::Update() {
    if (!_cg) return;
    const float step = GetTime().DeltaTime() * speed;
    if (_isVisible) {
        _cg->SetAlpha(_cg->Alpha() + step);
        return;
    }
    _cg->SetAlpha(_cg->Alpha() - step);
    if (_cg->Alpha() <= 0) GetObject().SetActive(false);
}
