#pragma once

// Where the configuration history lives: an SQLite file, or a PostgreSQL server named by a
// connection URI, as --history takes it.

#include <QString>

struct HistoryLocation {
    enum Kind { Sqlite, Postgres };

    Kind kind = Sqlite;
    QString file; // SQLite
    QString host; // PostgreSQL: a name, an address, or a socket folder (starts with "/")
    int port = 5432;
    QString user;
    QString password;
    QString database;

    // The user's own file: lumaro/history.sqlite in the data folder (~/.local/share).
    static HistoryLocation standard();
    // A file path, or postgresql://user:password@host:port/database[?host=/socket/folder].
    // False, with a message, for a URI that names no database.
    static bool parse(const QString &text, HistoryLocation *location, QString *error);
    // For messages: the file, or the URI without its password.
    QString displayName() const;
};
