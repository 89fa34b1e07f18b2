#pragma once

#include <QString>

namespace dorvina {

class Connection;

// The tables, indexes and read-only sources of the rules database, in SQLite's dialect.
// Persian text columns use the PERSIAN collation of the engine layer (Latin-case-blind
// equality, Persian alphabetical order); date texts compare and sort as plain text.
QString schemaStatements();

// Creates the schema in an empty database opened on `connection`.
void createSchema(Connection& connection);

} // namespace dorvina
