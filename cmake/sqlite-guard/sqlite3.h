// Stands first on every include path so that the plain SQLite header can never be picked up by
// accident: the engine layer links SQLCipher, whose header declares the same functions with
// the key routines besides, and mixing the two compiles silently against the wrong one.
#error "include <sqlcipher/sqlite3.h>, the header of the SQLCipher the project links"
