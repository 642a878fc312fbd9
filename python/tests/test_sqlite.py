"""The SQLite extension through Python's sqlite3 module, in a UTF-8 and a
UTF-16 database: the collation and an index declared with it order the word
list as `koriva sort` does; functions give values of the right types; NULL
gives NULL and every bad argument an SQL error."""
import sqlite3

import pytest


@pytest.fixture(scope="module", params=["UTF-8", "UTF-16"])
def db(request, sqlite_extension):
    connection = sqlite3.connect(":memory:")
    connection.execute("PRAGMA encoding = '%s'" % request.param)
    connection.enable_load_extension(True)
    connection.load_extension(sqlite_extension)
    connection.enable_load_extension(False)
    yield connection
    connection.close()


@pytest.fixture(scope="module")
def tool_sorted(words, tool):
    return tool("sort", input="\n".join(words).encode() + b"\n").decode("utf-8").splitlines()


def test_collation_and_an_index_with_it_order_as_koriva_sort(db, words, tool_sorted):
    db.execute("CREATE TABLE words(id INTEGER PRIMARY KEY, name TEXT)")
    db.executemany("INSERT INTO words(name) VALUES (?)", ((w,) for w in words))
    query = "SELECT name FROM words ORDER BY name COLLATE MALAYALAM, id"
    assert [r[0] for r in db.execute(query)] == tool_sorted
    db.execute("CREATE INDEX words_ml ON words(name COLLATE MALAYALAM)")
    plan = " ".join(r[-1] for r in db.execute("EXPLAIN QUERY PLAN " + query))
    assert "INDEX words_ml" in plan and "TEMP B-TREE" not in plan, plan
    assert [r[0] for r in db.execute(query)] == tool_sorted
    assert [r[0] for r in db.execute("SELECT name FROM words ORDER BY koriva_sort_key(name), id")] == tool_sorted


@pytest.mark.parametrize("statement, expected", [
    ("SELECT koriva_convert('malayALaM', 'MALTRANS', 'UNICODE')", "മലയാളം"),
    ("SELECT koriva_convert('കേരളം', 'UNICODE', 'ISO15919')", "kēraḷaṁ"),
    ("SELECT koriva_convert('കേരളം', 'UTF-8', 'TVRCODE')", bytes.fromhex("7A7196649A6458")),
    ("SELECT koriva_convert(x'7A7196649A6458', 'TVRCODE', 'COLLCODE') = "
     "koriva_convert('കേരളം', 'UNICODE', 'COLLCODE')", 1),
    ("SELECT koriva_convert('12', 'MALTRANS', 'BRAILLE', 'TVR_KEY_NEMETH', 'true')", "#12"),
    ("SELECT koriva_convert(NULL, 'UNICODE', 'MALTRANS')", None),
    ("SELECT koriva_sort_key(NULL)", None),
    ("SELECT koriva_sort_key('') = x''", 1),
    ("SELECT koriva_sort_key('ക') = koriva_sort_key(x'7A64', 'TVRCODE')", 1),
    ("SELECT 'ഖ' COLLATE MALAYALAM > 'ക'", 1),
])
def test_values(db, statement, expected):
    assert db.execute(statement).fetchone()[0] == expected


@pytest.mark.parametrize("statement, message", [
    ("SELECT koriva_convert(12, 'MALTRANS', 'UNICODE')", "not INTEGER"),
    ("SELECT koriva_convert(x'0D15', 'UNICODE', 'MALTRANS')", "not BLOB"),
    ("SELECT koriva_convert('ka', 'MALTRANS', NULL)", "output format is a name"),
    ("SELECT koriva_convert('ka', 'NOPE', 'UNICODE')", "unknown input format 'NOPE'"),
    ("SELECT koriva_convert('ka', 'MALTRANS', 'INSCRIPT')", "cannot convert from MALTRANS to INSCRIPT"),
    ("SELECT koriva_convert('ka', 'INSCRIPT', 'UNICODE', 'TVR_KEY_LANGUAGE', 'KLINGON')", "does not take option"),
    ("SELECT koriva_convert('ka' || char(0) || 'kha', 'MALTRANS', 'UNICODE')", "zero unit at offset 2"),
    ("SELECT koriva_convert('ക' || char(0), 'UNICODE', 'MALTRANS')", "zero unit at offset 1"),
    ("SELECT koriva_sort_key(1.5)", "not REAL"),
    ("SELECT koriva_sort_key('ka', 'TVRKBD')", "TVRKBD texts have no sort key"),
    ("SELECT koriva_sort_key('ka', 3)", "format is a name"),
])
def test_bad_arguments_give_an_sql_error(db, statement, message):
    with pytest.raises(sqlite3.OperationalError, match=message):
        db.execute(statement).fetchone()
