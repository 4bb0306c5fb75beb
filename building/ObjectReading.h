#pragma once

#include "building/BuildingRecord.h"
#include "common/core/CadastralNo.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

class TXMLNode;

// The kinds of object a valuation list holds, in the order the import reads their lists.
enum class ObjectKind { Building = 1, Construction, Uncompleted, Flat, CarParkingSpace };

// The kind of an object of the list named `list` ("Buildings", ...); 0 for a list the building
// program does not load.
int ObjectKindOfList(QLatin1StringView list);

// What one object element of a valuation list gives, read without the database, so that the
// list's reading thread does it while the writer writes the objects before: the record's values,
// the protocol lines in their order, and where the reading stopped. The settlement is chosen by
// the writer, which alone knows the project's settlements.
struct TObjectReading {
    int kind = 0;
    QString written;          // the cadastral number as the document gives it
    std::optional<CadastralNumber> number; // none: the object is refused for its number
    // The object's part: set members only; KLADR stays for the writer. Held apart, so that the
    // reading passes from thread to thread without moving each of its members.
    std::unique_ptr<DB_DATA> values;
    bool hasLocation = false; // the object has a "Location"
    QString kladrText;        // its "KLADR" text, blanks trimmed
    QString code;             // the settlement code taken from it (cut to 11 characters, "00")
    QStringList notes;        // lines of the steps before the address
    QStringList costNotes;    // lines of the steps after it
    std::exception_ptr failure; // a value the document model cannot read: the object is skipped
};

// Reads one object of the given kind (1 to 5) in the order of the reading steps.
TObjectReading ReadListObject(int kind, const TXMLNode& element);
