// The incident database form.
#include "host/frmincidentdb.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace fenmap {

namespace {

// Gives each field an object name so findChild can reach it. The dialog parent means Qt deletes it
// with the form.
QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

// Builds one form row by row: each of the four options comes with its own fields. Every field is
// filled from `initial`, whatever its kind, so switching options keeps what the other fields held.
// The radio buttons share the dialog as their parent, which makes them mutually exclusive in Qt.
FrmIncidentDb::FrmIncidentDb(QWidget* parent, const DatabaseChoice& initial,
                             std::function<std::optional<QString>()> browse)
    : QDialog(parent), mBrowse(std::move(browse)) {
    setObjectName(QStringLiteral("frmIncidentDb"));
    setWindowTitle(QStringLiteral("Incident database"));
    auto* form = new QFormLayout(this);

    mInstallation = new QRadioButton(QStringLiteral("The installation's own database"), this);
    mInstallation->setObjectName(QStringLiteral("optInstallation"));
    form->addRow(mInstallation);

    mSqlite = new QRadioButton(QStringLiteral("An SQLite file"), this);
    mSqlite->setObjectName(QStringLiteral("optSqlite"));
    form->addRow(mSqlite);
    auto* fileRow = new QHBoxLayout;
    mFile = lineEdit(this, "txtFile", initial.sqlitePath);
    auto* browseButton = new QPushButton(QStringLiteral("Browse..."), this);
    browseButton->setObjectName(QStringLiteral("cmdBrowse"));
    // Without this, Browse would become the default button while it has focus, and Enter would
    // open the file chooser instead of pressing OK.
    browseButton->setAutoDefault(false);
    mBrowseButton = browseButton;
    fileRow->addWidget(mFile, 1);
    fileRow->addWidget(browseButton);
    form->addRow(QStringLiteral("File"), fileRow);

    mPostgres = new QRadioButton(QStringLiteral("A PostgreSQL server"), this);
    mPostgres->setObjectName(QStringLiteral("optPostgreSql"));
    form->addRow(mPostgres);
    mHost = lineEdit(this, "txtHost", initial.host);
    mPort = new QSpinBox(this);
    mPort->setObjectName(QStringLiteral("txtPort"));
    // The same range that databaseChoiceText checks. QSpinBox clamps anything outside it, so an
    // initial port of 0 shows as 1.
    mPort->setRange(1, 65535);
    mPort->setValue(initial.port);
    mDatabase = lineEdit(this, "txtDatabase", initial.database);
    mUser = lineEdit(this, "txtUser", initial.user);
    mUser->setPlaceholderText(QStringLiteral("your login name"));
    mSchema = lineEdit(this, "txtSchema", initial.schema);
    mSchema->setPlaceholderText(QStringLiteral("the server's default"));
    form->addRow(QStringLiteral("Host"), mHost);
    form->addRow(QStringLiteral("Port"), mPort);
    form->addRow(QStringLiteral("Database"), mDatabase);
    form->addRow(QStringLiteral("User"), mUser);
    form->addRow(QStringLiteral("Schema"), mSchema);
    auto* note = new QLabel(
        QStringLiteral("The password is read from ~/.pgpass (a line host:port:database:user:"
                       "password, readable by you only); fenmap never stores it."),
        this);
    note->setWordWrap(true);
    form->addRow(note);

    mOdbc = new QRadioButton(QStringLiteral("An ODBC connection"), this);
    mOdbc->setObjectName(QStringLiteral("optOdbc"));
    form->addRow(mOdbc);
    mOdbcText = lineEdit(this, "txtOdbc", initial.odbcConnection);
    form->addRow(QStringLiteral("Connection"), mOdbcText);

    mError = new QLabel(this);
    mError->setObjectName(QStringLiteral("lblError"));
    mError->setWordWrap(true);
    mError->setStyleSheet(QStringLiteral("color: #b00000"));
    form->addRow(mError);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // OK goes through check rather than accept, so the dialog closes only when the fields make a
    // location. Cancel closes at once.
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmIncidentDb::check);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);

    // Checked before toggled is connected, so no syncEnabled runs here. The single call at the end
    // sets the fields once.
    switch (initial.kind) {
    case DatabaseChoice::Kind::Installation:
        mInstallation->setChecked(true);
        break;
    case DatabaseChoice::Kind::Sqlite:
        mSqlite->setChecked(true);
        break;
    case DatabaseChoice::Kind::PostgreSql:
        mPostgres->setChecked(true);
        break;
    case DatabaseChoice::Kind::Odbc:
        mOdbc->setChecked(true);
        break;
    }
    // toggled fires for both the button turned off and the one turned on. syncEnabled reads all
    // four states each time, so either call leaves the same result.
    for (QRadioButton* option : {mInstallation, mSqlite, mPostgres, mOdbc})
        connect(option, &QRadioButton::toggled, this, &FrmIncidentDb::syncEnabled);
    // With no browse function the button does nothing. A chosen file also checks SQLite, which
    // through toggled enables the file field. Cancelling leaves both the field and the option
    // unchanged.
    connect(browseButton, &QPushButton::clicked, this, [this] {
        if (!mBrowse)
            return;
        if (const std::optional<QString> file = mBrowse()) {
            mFile->setText(*file);
            mSqlite->setChecked(true);
        }
    });
    syncEnabled();
}

// Only the checked option's fields take input; the installation option disables them all. The
// Browse button is never disabled, since choosing a file selects SQLite itself.
void FrmIncidentDb::syncEnabled() {
    mFile->setEnabled(mSqlite->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{mHost, mPort, mDatabase, mUser, mSchema})
        w->setEnabled(mPostgres->isChecked());
    mOdbcText->setEnabled(mOdbc->isChecked());
}

DatabaseChoice FrmIncidentDb::choice() const {
    DatabaseChoice c;
    // If no button is checked, the choice falls back to the installation's database.
    c.kind = mSqlite->isChecked()     ? DatabaseChoice::Kind::Sqlite
             : mPostgres->isChecked() ? DatabaseChoice::Kind::PostgreSql
             : mOdbc->isChecked()     ? DatabaseChoice::Kind::Odbc
                                      : DatabaseChoice::Kind::Installation;
    // Every field is copied whatever the kind; databaseChoiceText reads only those of the chosen
    // kind.
    c.sqlitePath = mFile->text();
    c.host = mHost->text();
    c.port = mPort->value();
    c.database = mDatabase->text();
    c.user = mUser->text();
    c.schema = mSchema->text();
    c.odbcConnection = mOdbcText->text();
    return c;
}

// databaseChoiceText clears `error` first, so an empty error means success. On failure the reason
// appears under the fields and the dialog stays open. On success the text, empty for the
// installation's database, is kept for locationText.
void FrmIncidentDb::check() {
    QString error;
    const QString text = databaseChoiceText(choice(), &error);
    if (!error.isEmpty()) {
        mError->setText(error);
        return;
    }
    mText = text;
    accept();
}

} // namespace fenmap
