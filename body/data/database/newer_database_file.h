#pragma once

#include <functional>

class SqliteDatabase;

// What the stores do with a file written by a newer program: the data is kept, no step runs, the
// version is set back to the one this program expects, and the log says so.
namespace NewerDatabaseFile {

std::function<void(SqliteDatabase &db, int from, int to)> keep();

} // namespace NewerDatabaseFile
