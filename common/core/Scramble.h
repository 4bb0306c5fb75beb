#pragma once

#include <QString>

// The per-character scramble of stored account texts of older databases:
// every UTF-16 code unit is combined by exclusive or with one fixed 8-bit
// constant, so the length stays and applying it twice gives the text back.
// It hides nothing from anyone who looks; passwords are stored hashed.
QString ScrambleText(const QString& text);
