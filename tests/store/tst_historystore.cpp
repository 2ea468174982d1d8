// The history on a real SQLite file and on the PostgreSQL server scripts/test starts
// (LUMARO_TEST_POSTGRESQL holds its URI).

#include "store/historyservice.h"
#include "store/historystore.h"
#include "testdatabase.h"

#include <QtTest>

#include <QJsonArray>
#include <QProcess>

namespace {

constexpr char kWriterVariable[] = "LUMARO_TEST_HISTORY_WRITER";
constexpr int kWriterSnapshots = 30;
constexpr int kSharedControllers = 3;
constexpr int kWriterMs = 120000;

QJsonObject document(const QString &serial, int port, double reading = 0)
{
    return QJsonObject{
        {"format", 1},
        {"controller", QJsonObject{{"serialNumber", serial}, {"firmwareVersion", "1.4.2"},
                                   {"serverIp", "10.0.0.1"}, {"serverPort", port}}},
        {"analog", QJsonArray{QJsonObject{{"channel", 1}, {"multiplier", 1}, {"reading", reading}}}},
    };
}

SnapshotMeta meta(const QString &serial, SnapshotMeta::Kind kind = SnapshotMeta::Read)
{
    SnapshotMeta m = SnapshotMeta::forDocument(document(serial, 0), kind);
    m.user = QStringLiteral("engineer");
    return m;
}

// Stores kWriterSnapshots snapshots, each one new, over a few controllers another writer uses too.
int writer(const QString &location, int writerNumber)
{
    HistoryLocation where;
    QString error;
    HistoryStore store;
    if (!HistoryLocation::parse(location, &where, &error) || !store.open(where))
        return 1;
    for (int i = 0; i < kWriterSnapshots; ++i) {
        const QString serial = QStringLiteral("SHARED-%1").arg(i % kSharedControllers);
        if (store.store(meta(serial), document(serial, writerNumber * 1000 + i)) != HistoryStore::Ok)
            return 2;
    }
    return 0;
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

private slots:
    void versionsOfAController_data() { TestDatabase::addBackendRows(); }
    void versionsOfAController()
    {
        HISTORY_OR_SKIP(uri, dir);
        HistoryLocation where;
        QString error;
        QVERIFY2(HistoryLocation::parse(uri, &where, &error), qPrintable(error));
        HistoryStore store;
        QVERIFY2(store.open(where), qPrintable(store.errorText()));
        const QString sn = QStringLiteral("T3-0421-0077");
        HistoryStore::Stored stored;
        QCOMPARE(store.store(meta(sn), document(sn, 80, 1.5), &stored), HistoryStore::Ok);
        QCOMPARE(stored.version, 1);
        QVERIFY(stored.added);
        // Only the counter moved: no new version.
        QCOMPARE(store.store(meta(sn), document(sn, 80, 9.5), &stored), HistoryStore::Ok);
        QCOMPARE(stored.version, 1);
        QVERIFY(!stored.added);
        QCOMPARE(store.store(meta(sn, SnapshotMeta::Write), document(sn, 8080), &stored),
                 HistoryStore::Ok);
        QCOMPARE(stored.version, 2);
        QCOMPARE(store.store(meta("T3-0000-0001"), document("T3-0000-0001", 80)), HistoryStore::Ok);

        // A second connection sees the same, as another window would.
        HistoryStore other;
        QVERIFY(other.open(where));
        QList<VersionEntry> versions;
        QCOMPARE(other.versions(sn, QString(), &versions), HistoryStore::Ok);
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions.at(0).kind, SnapshotMeta::Read);
        QCOMPARE(versions.at(0).summary, QString("первая версия"));
        QCOMPARE(versions.at(1).kind, SnapshotMeta::Write);
        QCOMPARE(versions.at(1).user, QString("engineer"));
        QCOMPARE(versions.at(1).summary, QString("Контроллер: Порт: 80 → 8080"));
        QCOMPARE(other.versions(sn, "8080", &versions), HistoryStore::Ok);
        QCOMPARE(versions.size(), 1);

        QJsonObject first;
        QCOMPARE(other.document(sn, 1, &first), HistoryStore::Ok);
        QCOMPARE(first, document(sn, 80, 1.5)); // as stored, counter included
        QJsonObject latest;
        QCOMPARE(other.document(sn, 0, &latest), HistoryStore::Ok);
        QCOMPARE(latest, document(sn, 8080));
        QStringList lines;
        QCOMPARE(other.diff(sn, 2, 1, &lines), HistoryStore::Ok);
        QCOMPARE(lines, QStringList{"Контроллер: Порт: 8080 → 80"});

        QList<ControllerEntry> controllers;
        QCOMPARE(other.controllers(QString(), &controllers), HistoryStore::Ok);
        QCOMPARE(controllers.size(), 2);
        QCOMPARE(controllers.at(1).serial, sn);
        QCOMPARE(controllers.at(1).server, QString("10.0.0.1:8080"));
        QCOMPARE(controllers.at(1).versions, 2);
        QCOMPARE(other.controllers("0421", &controllers), HistoryStore::Ok);
        QCOMPARE(controllers.size(), 1);
        QCOMPARE(other.controllers("10.0.0.1:8080", &controllers), HistoryStore::Ok);
        QCOMPARE(controllers.size(), 0);
        QCOMPARE(other.controllers("8080", &controllers), HistoryStore::Ok);
        QCOMPARE(controllers.size(), 1);
        QCOMPARE(other.controllers("%", &controllers), HistoryStore::Ok);
        QCOMPARE(controllers.size(), 0);

        QCOMPARE(other.versions("T3-9999", QString(), &versions), HistoryStore::NotFound);
        QCOMPARE(other.document(sn, 3, &latest), HistoryStore::NotFound);
    }

    void twoProcessesLoseNone_data() { TestDatabase::addBackendRows(); }
    void twoProcessesLoseNone()
    {
        HISTORY_OR_SKIP(uri, dir);
        QList<QProcess *> writers;
        for (int n = 1; n <= 2; ++n) {
            auto *p = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(kWriterVariable, QStringLiteral("%1 %2").arg(n).arg(uri));
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(), QStringList());
            writers << p;
        }
        for (QProcess *p : writers) {
            QVERIFY(p->waitForFinished(kWriterMs));
            QCOMPARE(p->exitCode(), 0);
        }
        HistoryLocation where;
        QString error;
        QVERIFY(HistoryLocation::parse(uri, &where, &error));
        HistoryStore store;
        QVERIFY(store.open(where));
        int total = 0;
        for (int c = 0; c < kSharedControllers; ++c) {
            QList<VersionEntry> versions;
            QCOMPARE(store.versions(QStringLiteral("SHARED-%1").arg(c), QString(), &versions),
                     HistoryStore::Ok);
            for (int i = 0; i < versions.size(); ++i)
                QCOMPARE(versions.at(i).number, i + 1);
            total += versions.size();
        }
        QCOMPARE(total, 2 * kWriterSnapshots);
    }

    void unusableHistory_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("folder is a file") << QStringLiteral("FILE/history.sqlite");
        QTest::newRow("no such server")
            << QStringLiteral("postgresql://nobody@/nothing?host=/nonexistent/socket");
    }
    void unusableHistory()
    {
        QFETCH(QString, location);
        QFile blocker(dir.filePath(QStringLiteral("FILE")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        location.replace(QLatin1String("FILE"), blocker.fileName());
        HistoryLocation where;
        QString error;
        QVERIFY(HistoryLocation::parse(location, &where, &error));
        HistoryStore store;
        QVERIFY(!store.open(where));
        QVERIFY(!store.errorText().isEmpty());
        QCOMPARE(store.store(meta("SN"), document("SN", 80)), HistoryStore::Failed);
    }

    // Called directly here; the window runs it on a thread of its own.
    void serviceReportsFailureOnce()
    {
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        HistoryLocation where;
        where.file = blocker.fileName() + QStringLiteral("/history.sqlite");
        HistoryService service(where);
        QSignalSpy unavailable(&service, &HistoryService::unavailable);
        QSignalSpy listed(&service, &HistoryService::controllersListed);
        service.storeSnapshot(document("SN", 80), SnapshotMeta::Read);
        service.listControllers(QString(), 1);
        service.storeSnapshot(document("SN", 81), SnapshotMeta::Write);
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(listed.count(), 0);
        // Once the history works again, the next failure is told again.
        blocker.remove();
        service.listControllers(QString(), 2);
        QCOMPARE(listed.count(), 1);
    }

    void newerSchemaRefused()
    {
        HistoryLocation where;
        where.file = dir.filePath(QStringLiteral("newer.sqlite"));
        {
            HistoryStore store;
            QVERIFY(store.open(where));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "raw");
            db.setDatabaseName(where.file);
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec("UPDATE schema_info SET version = 99"));
        }
        QSqlDatabase::removeDatabase("raw");
        HistoryStore store;
        QVERIFY(!store.open(where));
        QVERIFY(store.errorText().contains("99"));
    }

    void locations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        QTest::newRow("file") << "/tmp/h.sqlite" << false << "" << 5432 << "" << "";
        QTest::newRow("server") << "postgresql://team:p%40ss@db.example:6543/lumaro" << true
                                << "db.example" << 6543 << "p@ss" << "lumaro";
        QTest::newRow("socket") << "postgresql://team@/lumaro?host=/run/postgresql" << true
                                << "/run/postgresql" << 5432 << "" << "lumaro";
    }
    void locations()
    {
        QFETCH(QString, text);
        QFETCH(bool, postgres);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(QString, database);
        HistoryLocation where;
        QString error;
        QVERIFY(HistoryLocation::parse(text, &where, &error));
        QCOMPARE(where.kind == HistoryLocation::Postgres, postgres);
        QCOMPARE(where.host, host);
        QCOMPARE(where.port, port);
        QCOMPARE(where.password, password);
        QCOMPARE(where.database, database);
        QCOMPARE(where.displayName().contains(password) && !password.isEmpty(), false);
        QVERIFY(!HistoryLocation::parse("postgresql://team@db.example:6543", &where, &error));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString writerArgs = qEnvironmentVariable(kWriterVariable);
    if (!writerArgs.isEmpty())
        return writer(writerArgs.section(QLatin1Char(' '), 1), writerArgs.section(QLatin1Char(' '), 0, 0).toInt());
    TestHistoryStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historystore.moc"
