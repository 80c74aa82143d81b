// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>

// The maker's square logo, drawn in code: a rounded tile with a "K" and a rising line.
QPixmap korvelLogo(int size = 344);
