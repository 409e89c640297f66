// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colour pictures: the About box picture and the program icon.
#include <QImage>

namespace tessarine::pictures {

QImage DrawAboutPicture();       // 501 x 175
QImage DrawIcon(int size);       // square, with transparent corners

// Binary PPM of an opaque picture (alpha is dropped onto `matte`).
bool WritePpm(const QImage& image, const QString& path, QRgb matte);

}  // namespace tessarine::pictures
