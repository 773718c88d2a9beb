-- The catalogue's tables and its record sources. Entries and stored queries come from the *.cat
-- files (see catalogue_source.h for their format).

CREATE TABLE api_functions(
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE api_function_pieces(
    id    INTEGER NOT NULL REFERENCES api_functions(id),
    seq   INTEGER NOT NULL,
    piece TEXT NOT NULL,
    PRIMARY KEY (id, seq)
);

CREATE TABLE api_constants(
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE api_constant_pieces(
    id    INTEGER NOT NULL REFERENCES api_constants(id),
    seq   INTEGER NOT NULL,
    piece TEXT NOT NULL,
    PRIMARY KEY (id, seq)
);

CREATE TABLE api_types(
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE api_type_members(
    id     INTEGER NOT NULL REFERENCES api_types(id),
    seq    INTEGER NOT NULL,
    member TEXT NOT NULL,
    PRIMARY KEY (id, seq)
);

-- The same three lists for 64-bit hosts (PtrSafe declarations, LongPtr, LongLong); IDs and
-- names are their own, apart from the 32-bit lists.
CREATE TABLE api64_functions(
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE api64_function_pieces(
    id    INTEGER NOT NULL REFERENCES api64_functions(id),
    seq   INTEGER NOT NULL,
    piece TEXT NOT NULL,
    PRIMARY KEY (id, seq)
);

CREATE TABLE api64_constants(
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE api64_constant_pieces(
    id    INTEGER NOT NULL REFERENCES api64_constants(id),
    seq   INTEGER NOT NULL,
    piece TEXT NOT NULL,
    PRIMARY KEY (id, seq)
);

CREATE TABLE api64_types(
    id   INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE COLLATE NOCASE
);
CREATE TABLE api64_type_members(
    id     INTEGER NOT NULL REFERENCES api64_types(id),
    seq    INTEGER NOT NULL,
    member TEXT NOT NULL,
    PRIMARY KEY (id, seq)
);

-- Code blocks of the generators, by application and block number; one row per line.
CREATE TABLE gen_code_blocks(
    app   TEXT NOT NULL,
    block TEXT NOT NULL,
    PRIMARY KEY (app, block)
);
CREATE TABLE gen_code(
    app   TEXT NOT NULL,
    block TEXT NOT NULL,
    seq   INTEGER NOT NULL,
    line  TEXT NOT NULL,
    PRIMARY KEY (app, block, seq),
    FOREIGN KEY (app, block) REFERENCES gen_code_blocks(app, block)
);

-- Stored parameter queries, kept by name; the engine binds their parameters.
CREATE TABLE stored_queries(
    name       TEXT PRIMARY KEY COLLATE NOCASE,
    parameters TEXT NOT NULL DEFAULT '',
    sql        TEXT NOT NULL
);

-- The list sources, in name order, as the API window lists them. The names' unique index is
-- in the same collation, so the lists come out of the index without a sort.
CREATE VIEW APIlstdeclares AS
    SELECT id AS ID, name AS Name FROM api_functions ORDER BY name COLLATE NOCASE;
CREATE VIEW APIlstConstantes AS
    SELECT id AS ID, name AS Name FROM api_constants ORDER BY name COLLATE NOCASE;
CREATE VIEW APIlstTypes AS
    SELECT id AS ID, name AS Name FROM api_types ORDER BY name COLLATE NOCASE;
CREATE VIEW APIlstdeclares64 AS
    SELECT id AS ID, name AS Name FROM api64_functions ORDER BY name COLLATE NOCASE;
CREATE VIEW APIlstConstantes64 AS
    SELECT id AS ID, name AS Name FROM api64_constants ORDER BY name COLLATE NOCASE;
CREATE VIEW APIlstTypes64 AS
    SELECT id AS ID, name AS Name FROM api64_types ORDER BY name COLLATE NOCASE;
