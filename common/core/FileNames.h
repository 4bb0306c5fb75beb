#pragma once

#include <QString>

// The nine characters a file name may not hold: \ / : * ? " < > |

// Replaces each of them by "_" (a proposed file name built from captions and
// addresses).
QString CleanFileName(const QString& name);

// Removes each of them.
QString StripFileName(const QString& name);
