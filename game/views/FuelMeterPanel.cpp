/*
 * Passes the fill through to the bar and switches the panel's object; with no bar a new fill is
 * dropped and reads back as 0.
 */
#include "game/views/FuelMeterPanel.h"

#include "engine/core/SceneObject.h"

float FuelMeterPanel::FillAmount() const { return _fuelBar ? _fuelBar->FillAmount() : 0.0f; }

void FuelMeterPanel::SetFillAmount(float value) {
    if (_fuelBar) _fuelBar->SetFillAmount(value);
}

void FuelMeterPanel::Show() { GetObject().SetActive(true); }

void FuelMeterPanel::Hide() { GetObject().SetActive(false); }

void FuelMeterPanel::Start() {
    if (_animator) _animator->SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
}
