#pragma once

#include <QString>

// Writes a classifier file with one synthetic region of about entryCount actual entries in the
// shape of a real one: the region, its centre with localities, districts with a centre, towns
// with their localities and localities of their own, plus a few outdated entries and their
// ALTNAMES pairs. For measuring the region tree at a region's size. Returns false when the file
// cannot be written.
bool WriteSyntheticClassifier(const QString& path, const QString& regionCode, int entryCount);
