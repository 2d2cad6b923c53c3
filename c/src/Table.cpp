// Many files read on the library's own threads into typed columns.
#include <string.h>

#include "Catalogue.h"
#include "Guard.h"
#include "Platform.h"
#include "Result.h"
#include "Text.h"

namespace {

using namespace readquib_c;

constexpr int kKinds = 2;
// Three letters and a closing zero byte per row, so the letters of row 2 start at byte 8 and byte
// 11 ends them.
constexpr size_t kLettersWidth = 4;

// Turns a kind into an array index. The loops over slots go back with `slot + READQUIB_KIND_NOLD`,
// so the kinds have to stay consecutive numbers.
int KindSlot(int kind)
{
    return kind - READQUIB_KIND_NOLD;
}

// Besides `states`, just the array that fits the value's type is allocated. The other two pointers
// stay null, which is how the accessors answer a request for the wrong type.
struct Column {
    int* states;
    int* integers;
    double* reals;
    char* letters;
};

}  // namespace

// Arrays run by row, and a row's place is that of its path in the caller's list. The columns of
// both kinds are as long as the table, and a row fills those of its own kind only. The table owns
// the problem texts.
struct readquib_table {
    size_t rows;
    int* kinds;
    int* statuses;
    int* readStatuses;
    char** problems;
    int* sectionStates[kKinds][readquib::kMostSections];
    Column* columns[kKinds];
};

namespace {

// Also takes a table that NewTable gave up halfway: its memory started zeroed, so whatever was not
// reached is a null pointer here.
void FreeTable(readquib_table* table)
{
    if (table == nullptr) {
        return;
    }
    Release(table->kinds);
    Release(table->statuses);
    Release(table->readStatuses);
    if (table->problems != nullptr) {
        for (size_t row = 0; row < table->rows; ++row) {
            Release(table->problems[row]);
        }
        Release(table->problems);
    }
    for (int slot = 0; slot < kKinds; ++slot) {
        for (int index = 0; index < readquib::kMostSections; ++index) {
            Release(table->sectionStates[slot][index]);
        }
        Column* columns = table->columns[slot];
        if (columns != nullptr) {
            for (int index = 0; index < ValueCount(slot + READQUIB_KIND_NOLD); ++index) {
                Release(columns[index].states);
                Release(columns[index].integers);
                Release(columns[index].reals);
                Release(columns[index].letters);
            }
            Release(columns);
        }
    }
    Release(table);
}

// On failure `column` is left null rather than unset, so FreeTable can still go over it.
template <typename T>
bool Fill(T*& column, size_t rows, T value)
{
    column = static_cast<T*>(AllocateZeroed(rows, sizeof(T)));
    if (column == nullptr) {
        return false;
    }
    for (size_t row = 0; row < rows; ++row) {
        column[row] = value;
    }
    return true;
}

// Every row starts unreadable: not read, no kind, an error, no section read,
// no value.
readquib_table* NewTable(size_t rows)
{
    readquib_table* table = static_cast<readquib_table*>(AllocateZeroed(1, sizeof(readquib_table)));
    if (table == nullptr) {
        return nullptr;
    }
    table->rows = rows;
    // The chain stops at the first allocation that fails. `ok` then keeps the loops below from
    // allocating more, and the half-built table is freed in one place at the end.
    bool ok = Fill(table->kinds, rows, 0) && Fill(table->statuses, rows, static_cast<int>(READQUIB_FILE_ERROR)) &&
              Fill(table->readStatuses, rows, static_cast<int>(READQUIB_ERROR_INTERNAL));
    table->problems = ok ? static_cast<char**>(AllocateZeroed(rows, sizeof(char*))) : nullptr;
    ok = ok && table->problems != nullptr;
    for (int slot = 0; ok && slot < kKinds; ++slot) {
        const int kind = slot + READQUIB_KIND_NOLD;
        for (int index = 0; ok && index < SectionCount(kind); ++index) {
            ok = Fill(table->sectionStates[slot][index], rows, static_cast<int>(READQUIB_SECTION_NOT_READ));
        }
        const int count = ValueCount(kind);
        table->columns[slot] = ok ? static_cast<Column*>(AllocateZeroed(static_cast<size_t>(count), sizeof(Column)))
                                  : nullptr;
        ok = ok && table->columns[slot] != nullptr;
        for (int index = 0; ok && index < count; ++index) {
            Column& column = table->columns[slot][index];
            ok = Fill(column.states, rows, static_cast<int>(READQUIB_VALUE_NO_ROW));
            // ReadRow picks the array by which getter the entry has, not by this type. The two
            // must agree in the catalogue, or it would write through a null pointer.
            switch (ValueAt(kind, index)->info.type) {
            case READQUIB_TYPE_INTEGER: ok = ok && Fill(column.integers, rows, 0); break;
            case READQUIB_TYPE_REAL: ok = ok && Fill(column.reals, rows, 0.0); break;
            default: ok = ok && Fill(column.letters, rows * kLettersWidth, '\0'); break;
            }
        }
    }
    if (!ok) {
        FreeTable(table);
        return nullptr;
    }
    return table;
}

// The copy comes from Allocate because FreeTable gives problem texts back with Release. Null when
// memory ran out.
char* CopyOfText(const char* text)
{
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(Allocate(length + 1));
    if (copy != nullptr) {
        memcpy(copy, text, length + 1);
    }
    return copy;
}

// Shared by the threads of one table. `next`, `done` and `outOfMemory` change through
// FetchIncrement while threads run; the other members stay as ReadTable set them.
struct Batch {
    const char* const* paths;
    const uint16_t* const* widePaths;  // instead of `paths`, when not null
    size_t count;
    int kind;
    readquib_table* table;
    size_t next;
    size_t done;
    size_t outOfMemory;
};

// One row: the file's read status, kind, status, problems, section states
// and values. False when memory ran out.
bool ReadRow(readquib_table& table, size_t row, const Batch& batch)
{
    // One result per row, on the stack of the thread that reads it. Its destructor frees the texts
    // that the table has not taken over.
    readquib_result result;
    char reason[kReasonSize];
    const int status = Guarded([&] {
        return batch.widePaths != nullptr
                   ? ReadIntoUtf16(result, batch.widePaths[row], batch.kind, READQUIB_MESSAGES_SILENT, reason)
                   : ReadInto(result, batch.paths[row], batch.kind, READQUIB_MESSAGES_SILENT, reason);
    });
    // The row is left in its initial state. ReadTable drops the whole table once one row has ended
    // this way.
    if (status == READQUIB_ERROR_MEMORY) {
        return false;
    }
    table.readStatuses[row] = status;
    // A file that could not be read is still a row: it keeps kind 0 and its initial states, and
    // gets the reason as its problem text. The reason is copied because it lies on this stack.
    if (status != READQUIB_OK) {
        table.problems[row] = CopyOfText(reason);
        return table.problems[row] != nullptr;
    }
    table.kinds[row] = result.kind;
    table.statuses[row] = result.status;
    table.problems[row] = result.problems;
    // The table owns the text from here. Without this the destructor of `result` would free it
    // while the table still points to it.
    result.problems = nullptr;
    const int slot = KindSlot(result.kind);
    for (int index = 0; index < SectionCount(result.kind); ++index) {
        table.sectionStates[slot][index][row] = SectionState(result, index);
    }
    for (int index = 0; index < ValueCount(result.kind); ++index) {
        const ValueEntry& value = *ValueAt(result.kind, index);
        Column& column = table.columns[slot][index];
        // The getters below run whatever this state is, so a stored value has to be judged
        // together with its state.
        column.states[row] = ValueState(result, value);
        // Used for letters. What a `real` getter writes here is not kept.
        char text[8] = {};
        if (value.integer != nullptr) {
            value.integer(result, column.integers[row]);
        } else if (value.real != nullptr) {
            value.real(result, column.reals[row], text);
        } else {
            value.letters(result, text);
            // The fourth byte is left alone and stays the zero that NewTable put there, so the
            // letters end even when three are used.
            memcpy(column.letters + row * kLettersWidth, text, kLettersWidth - 1);
        }
    }
    return true;
}

// Takes rows until none is left. Returns after each row when `one` is set.
void Work(Batch& batch, bool one)
{
    for (;;) {
        // Hands a row index to one thread only, so ReadRow needs no lock for the table. A thread
        // that finds no row left has still counted up: with 5 rows and 3 threads `next` can reach
        // 8, hence the test with `>=`.
        const size_t row = FetchIncrement(&batch.next);
        if (row >= batch.count) {
            return;
        }
        if (!ReadRow(*batch.table, row, batch)) {
            FetchIncrement(&batch.outOfMemory);
        }
        // Counted after the row is finished, whether it was read or not, so that progress does not
        // include rows still in work.
        FetchIncrement(&batch.done);
        if (one) {
            return;
        }
    }
}

void WorkerBody(void* batch)
{
    Work(*static_cast<Batch*>(batch), false);
}

const Column* ColumnOf(const readquib_table* table, int kind, int index)
{
    // ValueAt is asked first, as KindSlot checks nothing and an unknown kind would index outside
    // `columns`.
    if (table == nullptr || ValueAt(kind, index) == nullptr) {
        return nullptr;
    }
    return &table->columns[KindSlot(kind)][index];
}

// Both forms of readquib_read_table: `paths`, or `widePaths` when not null.
int ReadTable(const char* const* paths, const uint16_t* const* widePaths, size_t count, int kind, int jobs,
              readquib_progress progress, void* progress_context, readquib_table** table)
{
    if (table == nullptr) {
        return READQUIB_ERROR_ARGUMENT;
    }
    *table = nullptr;
    // `*table` is null by now, so a caller finds null after any failure from here on. Null paths
    // are accepted with a count of 0, since no row then looks at them.
    if ((paths == nullptr && widePaths == nullptr && count != 0) || (kind != READQUIB_KIND_AUTO && !KnownKind(kind)) ||
        jobs < 0) {
        return READQUIB_ERROR_ARGUMENT;
    }
    Batch batch = {paths, widePaths, count, kind, NewTable(count), 0, 0, 0};
    if (batch.table == nullptr) {
        return READQUIB_ERROR_MEMORY;
    }
    // 0 jobs means one thread per usable processor. The number includes the calling thread: 8 jobs
    // for 3 files make 3 threads, two of them started below.
    size_t threads = static_cast<size_t>(jobs == 0 ? UsableProcessors() : jobs);
    if (threads > count) {
        threads = count;
    }
    // The calling thread reads too, and tells the progress between its rows.
    Thread** workers = nullptr;
    if (threads > 1) {
        workers = static_cast<Thread**>(AllocateZeroed(threads - 1, sizeof(Thread*)));
        // A thread that does not start is no error: its entry is null and the remaining threads
        // take its rows. The calling thread alone would finish the table. `i + 1 < threads` also
        // holds up when `threads` is 0, where `threads - 1` would wrap around.
        for (size_t i = 0; workers != nullptr && i + 1 < threads; ++i) {
            workers[i] = StartThread(&WorkerBody, &batch);
        }
    }
    // One row at a time, so that `progress` is called on the caller's thread only. A worker may
    // take the last row between this test and Work, which then returns without reading.
    while (AtomicLoad(&batch.next) < count) {
        Work(batch, true);
        if (progress != nullptr) {
            progress(progress_context, AtomicLoad(&batch.done), count);
        }
    }
    // No row is left to take, but workers may still be reading theirs. They use `batch`, which
    // lies on this stack, so they must end before the return and before `outOfMemory` is read
    // without an atomic load.
    for (size_t i = 0; workers != nullptr && i + 1 < threads; ++i) {
        if (workers[i] != nullptr) {
            JoinThread(workers[i]);
        }
    }
    Release(workers);
    // Tells the end even for an empty list, as 0 of 0, and also when the table is then dropped for
    // lack of memory.
    if (progress != nullptr) {
        progress(progress_context, count, count);
    }
    if (batch.outOfMemory > 0) {
        FreeTable(batch.table);
        return READQUIB_ERROR_MEMORY;
    }
    *table = batch.table;
    return READQUIB_OK;
}

}  // namespace

extern "C" {

int readquib_read_table(const char* const* paths, size_t count, int kind, int jobs, readquib_progress progress,
                        void* progress_context, readquib_table** table)
{
    return ReadTable(paths, nullptr, count, kind, jobs, progress, progress_context, table);
}

int readquib_read_table_utf16(const uint16_t* const* paths, size_t count, int kind, int jobs,
                              readquib_progress progress, void* progress_context, readquib_table** table)
{
    return ReadTable(nullptr, paths, count, kind, jobs, progress, progress_context, table);
}

// The arrays and texts that the accessors below hand out belong to the table and end with it.
void readquib_table_free(readquib_table* table)
{
    FreeTable(table);
}

size_t readquib_table_rows(const readquib_table* table)
{
    return table != nullptr ? table->rows : 0;
}

const int* readquib_table_kinds(const readquib_table* table)
{
    return table != nullptr ? table->kinds : nullptr;
}

const int* readquib_table_statuses(const readquib_table* table)
{
    return table != nullptr ? table->statuses : nullptr;
}

const int* readquib_table_read_statuses(const readquib_table* table)
{
    return table != nullptr ? table->readStatuses : nullptr;
}

// Null means there is no such row; an empty text means a row without problems.
const char* readquib_table_problems(const readquib_table* table, size_t row)
{
    if (table == nullptr || row >= table->rows) {
        return nullptr;
    }
    return table->problems[row] != nullptr ? table->problems[row] : "";
}

const int* readquib_table_section_states(const readquib_table* table, int kind, int index)
{
    if (table == nullptr || !KnownKind(kind) || index < 0 || index >= SectionCount(kind)) {
        return nullptr;
    }
    return table->sectionStates[KindSlot(kind)][index];
}

const int* readquib_table_value_states(const readquib_table* table, int kind, int index)
{
    const Column* column = ColumnOf(table, kind, index);
    return column != nullptr ? column->states : nullptr;
}

// Null also for a value of another type, whose column has no integers.
const int* readquib_table_integers(const readquib_table* table, int kind, int index)
{
    const Column* column = ColumnOf(table, kind, index);
    return column != nullptr ? column->integers : nullptr;
}

const double* readquib_table_reals(const readquib_table* table, int kind, int index)
{
    const Column* column = ColumnOf(table, kind, index);
    return column != nullptr ? column->reals : nullptr;
}

const char* readquib_table_letters(const readquib_table* table, int kind, int index, size_t* letters_width)
{
    const Column* column = ColumnOf(table, kind, index);
    // The width is given even when null is returned for the letters.
    if (letters_width != nullptr) {
        *letters_width = kLettersWidth;
    }
    return column != nullptr ? column->letters : nullptr;
}

}  // extern "C"
