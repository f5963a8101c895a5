/*
 * Reads the index at each call, so a change applies from the next one.
 */
#include "game/throw/Weapons.h"

const Template& Weapons::Weapon() const { return _weaponPrefs.at(_weaponIndex); }
