#pragma once

#include "common/db/Connection.h"

#include <QObject>

// The program's settings key (recent databases, the last user name).
inline constexpr const char* kProgramSettingsKey = "SOFTWARE\\Stavora 1.0";

// The building program's holder of the project database connection. It opens nothing when it is
// created.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* owner = nullptr) : QObject(owner) {}

    bool IsConnected() const { return ADOKadastrConnection.isOpen(); }

    db::Connection ADOKadastrConnection;
};

extern Tdm* dm;
