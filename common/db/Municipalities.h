#pragma once

#include <QString>

namespace db {

class Connection;

// The municipalities both programs keep in MOs, each created together with its tax rate rows
// (the program's own rule of which rows a municipality gets).

// Name of the placeholder municipality, which collects the settlements whose municipality is not
// known.
inline const QString UnspecifiedMOName = QStringLiteral("<Не указано>");

// Writes the tax rate rows of a new municipality; an SQL error passes to the caller.
using CopyRatesRoutine = void (*)(int moId, Connection& connection);

// Inserts the municipality and its rates in one savepoint (so also inside a caller's
// transaction): both are written or, on an error, neither. Returns its ID.
int CreateMunicipality(Connection& connection, const QString& name, CopyRatesRoutine copyRates);

// ID of the placeholder municipality, or -1 when there is none. A query error passes to the
// caller: taken for "none", it would make a second placeholder.
int FindUnspecifiedMO(Connection& connection);
// ID of the placeholder municipality, created with its rates when missing.
int GetUnspecifiedMO(Connection& connection, CopyRatesRoutine copyRates);

} // namespace db
