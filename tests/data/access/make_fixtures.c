/* Makes the small Access fixtures of this folder from DateTestDatabase.mdb (a real Jet 4 file),
 * each showing one thing, by patching single bytes of a copy: libmdb finds where the byte is,
 * the byte is then written with plain file output (libmdb cannot write Access files).
 *
 *   gcc make_fixtures.c -o /tmp/make_fixtures $(pkg-config --cflags --libs libmdb)   # mdbtools-dev
 *   /tmp/make_fixtures DateTestDatabase.mdb .
 *
 * hidden-table.mdb      table DateTest with the hidden flag (8) in its catalogue row
 * counter-field.mdb     field DateTest.IDCol (Long) made an auto-increment (counter) field
 * long-binary-field.mdb field DateTest.LongTextCol (Memo) made a long binary (OLE) field
 * endless-indexes.mdb   table DateTest said to have 16 million indexes, its definition page
 *                       continued on itself: libmdb reads index definitions round and round,
 *                       allocating for each, until memory runs out
 */
#include <mdbtools.h>
#include <stdio.h>
#include <stdlib.h>

static void copy(const char* from, const char* to) {
    FILE* in = fopen(from, "rb");
    FILE* out = fopen(to, "wb");
    char buf[65536];
    size_t n;
    if (!in || !out) { perror(to); exit(1); }
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) fwrite(buf, 1, n, out);
    fclose(in);
    fclose(out);
}

static void poke(const char* file, long offset, const unsigned char* bytes, int n) {
    FILE* f = fopen(file, "r+b");
    if (!f || fseek(f, offset, SEEK_SET) != 0 || fwrite(bytes, 1, n, f) != (size_t)n) { perror(file); exit(1); }
    fclose(f);
}

static MdbCatalogEntry* entry(MdbHandle* mdb, const char* name) {
    for (guint i = 0; i < mdb->catalog->len; i++) {
        MdbCatalogEntry* e = g_ptr_array_index(mdb->catalog, i);
        if (e->object_type == MDB_TABLE && !strcmp(e->object_name, name)) return e;
    }
    fprintf(stderr, "no table %s\n", name);
    exit(1);
}

/* File offset of the descriptor of column `column` of `table` in its definition page. */
static long column_descriptor(MdbHandle* mdb, const char* table, const char* column) {
    MdbCatalogEntry* e = entry(mdb, table);
    MdbTableDef* t = mdb_read_table(e);
    mdb_read_columns(t);
    int colnum = -1;
    for (guint i = 0; i < t->columns->len; i++) {
        MdbColumn* c = g_ptr_array_index(t->columns, i);
        if (!strcmp(c->name, column)) colnum = c->col_num;
    }
    mdb_read_pg(mdb, e->table_pg);
    const MdbFormatConstants* fmt = mdb->fmt;
    int cols = mdb_get_int16(mdb->pg_buf, fmt->tab_num_cols_offset);
    int ridx = mdb_get_int32(mdb->pg_buf, fmt->tab_num_ridxs_offset);
    int at = fmt->tab_cols_start_offset + ridx * fmt->tab_ridx_entry_size;
    for (int i = 0; i < cols; i++, at += fmt->tab_col_entry_size)
        if (mdb_get_int16(mdb->pg_buf, at + fmt->col_num_offset) == colnum)
            return (long)e->table_pg * fmt->pg_size + at;
    fprintf(stderr, "no column %s.%s\n", table, column);
    exit(1);
}

/* File offset of the Flags value in the catalogue row of `name`. */
static long catalogue_flags(MdbHandle* mdb, const char* name) {
    MdbTableDef* t = mdb_read_table(entry(mdb, "MSysObjects"));
    mdb_read_columns(t);
    char value[MDB_BIND_SIZE];
    int flagsOffset = -1;
    for (guint i = 0; i < t->columns->len; i++) {
        MdbColumn* c = g_ptr_array_index(t->columns, i);
        if (!strcmp(c->name, "Flags")) flagsOffset = c->fixed_offset;
    }
    mdb_bind_column_by_name(t, "Name", value, NULL);
    mdb_rewind_table(t);
    while (mdb_fetch_row(t)) {
        if (strcmp(value, name)) continue;
        int start;
        size_t len;
        mdb_find_row(mdb, t->cur_row - 1, &start, &len);
        /* Jet 4 rows begin with a two-byte column count, then the fixed-length values. */
        return (long)t->cur_phys_pg * mdb->fmt->pg_size + start + 2 + flagsOffset;
    }
    fprintf(stderr, "no catalogue row %s\n", name);
    exit(1);
}

int main(int argc, char** argv) {
    if (argc != 3) { fprintf(stderr, "usage: make_fixtures DateTestDatabase.mdb OUTDIR\n"); return 2; }
    MdbHandle* mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb || !mdb_read_catalog(mdb, MDB_ANY)) { fprintf(stderr, "cannot read %s\n", argv[1]); return 1; }
    char out[4096];

    snprintf(out, sizeof out, "%s/hidden-table.mdb", argv[2]);
    copy(argv[1], out);
    const unsigned char hidden[4] = {8, 0, 0, 0};
    poke(out, catalogue_flags(mdb, "DateTest"), hidden, 4);

    snprintf(out, sizeof out, "%s/counter-field.mdb", argv[2]);
    copy(argv[1], out);
    long at = column_descriptor(mdb, "DateTest", "IDCol");
    mdb_read_pg(mdb, at / mdb->fmt->pg_size);
    unsigned char flags = mdb->pg_buf[at % mdb->fmt->pg_size + mdb->fmt->col_flags_offset] | 0x04;
    poke(out, at + mdb->fmt->col_flags_offset, &flags, 1);

    snprintf(out, sizeof out, "%s/long-binary-field.mdb", argv[2]);
    copy(argv[1], out);
    const unsigned char ole = MDB_OLE;
    poke(out, column_descriptor(mdb, "DateTest", "LongTextCol"), &ole, 1);

    snprintf(out, sizeof out, "%s/endless-indexes.mdb", argv[2]);
    copy(argv[1], out);
    const long page = entry(mdb, "DateTest")->table_pg;
    const long definition = page * mdb->fmt->pg_size;
    const unsigned char self[4] = {page & 0xFF, (page >> 8) & 0xFF, (page >> 16) & 0xFF, (page >> 24) & 0xFF};
    poke(out, definition + 4, self, 4); /* the page that continues the definition */
    const unsigned char many[4] = {0xFF, 0xFF, 0xFF, 0x00};
    poke(out, definition + mdb->fmt->tab_num_idxs_offset, many, 4);

    mdb_close(mdb);
    return 0;
}
