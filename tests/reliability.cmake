# The store's own tests read and write SQLite files directly (a foreign database, a stale WAL).
target_link_libraries(pellimore_tests PRIVATE SQLite::SQLite3)
