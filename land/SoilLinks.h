#pragma once

#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

// The rows that hang on a land user and on a soil of the region, counted and deleted together
// with it, so that no plot keeps a link to a deleted land user and no land user's soil points to
// a deleted soil. Every routine runs on the connection it is given; SQL errors pass to the
// caller and a deletion that fails leaves nothing half done.

// The plots linked to the land user: by their own link (Parcels.ZorID) or by a row of Type1.
int LinkedPlotCount(db::Connection& connection, qint64 zorId);
// The land user's soil varieties (ZorPochvy rows).
int LandUserSoilCount(db::Connection& connection, qint64 zorId);
// Deletes the land user with its soils and plot links; its plots stay, without a land user.
void DeleteLandUser(db::Connection& connection, qint64 zorId);
// Deletes the land users under the KLADR code (every one with a code when it is empty, as the
// land users tab lists them) that no plot is linked to, with their soils; returns how many.
int DeleteUnlinkedLandUsers(db::Connection& connection, const QString& kladr);

// The land users' soils that refer to the soil of the region; a null id counts those of every
// soil of the region.
int LandUserSoilsOfRegionalSoil(db::Connection& connection, const QVariant& regPochvaId);
// Deletes the soil of the region (every one for a null id) together with the land users' soils
// that refer to it.
void DeleteRegionalSoil(db::Connection& connection, const QVariant& regPochvaId);
