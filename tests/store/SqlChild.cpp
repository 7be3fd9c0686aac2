// SPDX-License-Identifier: GPL-3.0-or-later
// Another process on a settings store, for the tests: runs each line of its standard input as SQL on the
// database named by its argument and answers "ok" or SQLite's message on a line of its own. Its
// connection never waits for a lock, so what it holds it holds until told otherwise.
#include <sqlite3.h>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pellimore_sql_child DATABASE\n";
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[1], &db) != SQLITE_OK) {
    std::cout << sqlite3_errmsg(db) << std::endl;
    return 1;
  }
  for (std::string line; std::getline(std::cin, line);) {
    const int rc = sqlite3_exec(db, line.c_str(), nullptr, nullptr, nullptr);
    std::cout << (rc == SQLITE_OK ? std::string("ok") : std::string(sqlite3_errmsg(db))) << std::endl;
  }
  sqlite3_close(db);
  return 0;
}
