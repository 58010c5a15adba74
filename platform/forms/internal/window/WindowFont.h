#pragma once

#include <QFont>
#include <string>

namespace grayside {

// The font of forms and of the application: the face a layout names, if any,
// then the screen's default faces in order. Marked as sans-serif, so that a
// machine that has none of them still gives an ordinary proportional sans face
// rather than whatever face comes first.
QFont WindowFont(const std::string& storedFace = {});

}  // namespace grayside
