// "Incident database...": where the incident database is, as fields: the installation's own
// file, another SQLite file (typed or found with Browse...), a PostgreSQL server (host, port,
// database, user, schema) or an ODBC connection. It has no password field: libpq reads the
// password from ~/.pgpass. OK checks the fields (databasechoice.h) and keeps the dialog open
// with the reason when they make no location.
#pragma once

#include "host/databasechoice.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace fenmap {

class FrmIncidentDb : public QDialog {
    Q_OBJECT
public:
    // `browse` asks for an SQLite file (nullopt: cancelled).
    FrmIncidentDb(QWidget* parent, const DatabaseChoice& initial,
                  std::function<std::optional<QString>()> browse);

    DatabaseChoice choice() const;
    // The location text of the accepted fields (empty: the installation's database).
    QString locationText() const { return mText; }

private:
    void check();
    void syncEnabled();

    std::function<std::optional<QString>()> mBrowse;
    QRadioButton* mInstallation = nullptr;
    QRadioButton* mSqlite = nullptr;
    QRadioButton* mPostgres = nullptr;
    QRadioButton* mOdbc = nullptr;
    QLineEdit* mFile = nullptr;
    QWidget* mBrowseButton = nullptr;
    QLineEdit* mHost = nullptr;
    QSpinBox* mPort = nullptr;
    QLineEdit* mDatabase = nullptr;
    QLineEdit* mUser = nullptr;
    QLineEdit* mSchema = nullptr;
    QLineEdit* mOdbcText = nullptr;
    QLabel* mError = nullptr;
    QString mText;
};

} // namespace fenmap
