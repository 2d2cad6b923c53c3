// ReadQUIBUtil.cs: the results of NOLD (shell-and-tube) and PIRK (plate-fin)
// INTOUT files for .NET hosts, over the C interface (ReadQUIBUtilC.dll on
// Windows, libReadQUIBUtilC.so on Linux, found by the runtime as
// "ReadQUIBUtilC"). One source file in C# 7.2, so that Debian's mono
// compiler and every current .NET compiler build it; add it to a project as
// it stands.
//
//   IntoutFile file = IntoutFile.Read(@"C:\studies\run 1\Wärmetauscher.intout");
//   if (file.Status != "error") {
//       double? length = file.Real("geox_Tube_length");   // null when not read
//       string unit = file.Unit("geox_Tube_length");      // "M"
//   }
//   IReadOnlyList<IntoutFile> files = IntoutFile.ReadMany(paths, 0);  // all cores, in order
//
// Paths go to the library as UTF-16, as .NET holds them: Windows opens the
// file by that very name. The value names, their types and units come from
// the library's catalogue at run time (docs/outputs.md documents them).
using System;
using System.Collections.Generic;
using System.Runtime.ExceptionServices;
using System.Runtime.InteropServices;
using System.Text;

namespace ReadQUIBUtil
{
    /// <summary>The C interface as it stands in ReadQUIBUtilC.h: its codes
    /// and the functions this file uses, declared for P/Invoke.</summary>
    public static class Native
    {
        public const string Library = "ReadQUIBUtilC";

        public const int OK = 0;
        public const int ERROR_ARGUMENT = 1;
        public const int ERROR_OPEN = 2;
        public const int ERROR_NAME = 3;
        public const int ERROR_TYPE = 4;
        public const int ERROR_BUFFER = 5;
        public const int ERROR_MEMORY = 6;
        public const int ERROR_INTERNAL = 8;
        public const int ERROR_KIND = 9;
        public const int NOT_FOUND = 10;
        public const int NOT_HELD = 11;

        public const int KIND_AUTO = 0;
        public const int KIND_NOLD = 1;
        public const int KIND_PIRK = 2;

        public const int MESSAGES_PRINT = 0;
        public const int MESSAGES_SILENT = 1;
        public const int MESSAGES_CAPTURE = 2;

        public const int TYPE_INTEGER = 1;
        public const int TYPE_REAL = 2;
        public const int TYPE_LETTERS = 3;

        public const int FILE_OK = 0;
        public const int FILE_WARNING = 1;
        public const int FILE_ERROR = 2;

        public const int VALUE_READ = 0;
        public const int VALUE_NOT_FOUND = 1;
        public const int VALUE_NOT_HELD = 2;
        public const int VALUE_NO_LETTER = 3;
        public const int VALUE_NO_ROW = 4;
        /// <summary>Read, but the token held characters its conversion did not
        /// take ("0.60960D+01" read as 0.6096): the value is the library's,
        /// and the file's problems name the token.</summary>
        public const int VALUE_NOT_WHOLE = 5;

        /// <summary>readquib_value_info: texts owned by the library.</summary>
        [StructLayout(LayoutKind.Sequential)]
        public struct ValueInfo
        {
            public IntPtr Name;
            public IntPtr Label;
            public IntPtr Unit;
            public IntPtr Section;
            public int Type;
        }

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_value_count(int kind);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_value_info_at(int kind, int index, out ValueInfo info);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_kind_name(int kind);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_file_status_name(int status);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_value_state_name(int state);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_status_text(int status);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_open_utf16([MarshalAs(UnmanagedType.LPWStr)] string path, int kind,
                                                     int messages, out IntPtr result);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_error_text();

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void readquib_close(IntPtr result);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_kind(IntPtr result, out int kind);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_file_status(IntPtr result, out int status);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_problems(IntPtr result, [Out] byte[] text, UIntPtr textSize,
                                                   out UIntPtr length);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_value_state(IntPtr result, [MarshalAs(UnmanagedType.LPStr)] string name,
                                                      out int state);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_get_int(IntPtr result, [MarshalAs(UnmanagedType.LPStr)] string name,
                                                  out int value);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_get_double(IntPtr result, [MarshalAs(UnmanagedType.LPStr)] string name,
                                                     out double value, [Out] byte[] unit, UIntPtr unitSize);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_get_letters(IntPtr result, [MarshalAs(UnmanagedType.LPStr)] string name,
                                                      [Out] byte[] letters, UIntPtr lettersSize, out int known);

        /// <summary>readquib_progress: called on the calling thread while a
        /// table is read.</summary>
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate void Progress(IntPtr context, UIntPtr done, UIntPtr count);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern int readquib_read_table_utf16(
            [In, MarshalAs(UnmanagedType.LPArray, ArraySubType = UnmanagedType.LPWStr)] string[] paths,
            UIntPtr count, int kind, int jobs, Progress progress, IntPtr progressContext, out IntPtr table);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern void readquib_table_free(IntPtr table);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_table_kinds(IntPtr table);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_table_statuses(IntPtr table);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_table_problems(IntPtr table, UIntPtr row);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_table_value_states(IntPtr table, int kind, int index);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_table_integers(IntPtr table, int kind, int index);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_table_reals(IntPtr table, int kind, int index);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        public static extern IntPtr readquib_table_letters(IntPtr table, int kind, int index,
                                                           out UIntPtr lettersWidth);

        /// <summary>A zero-terminated UTF-8 text of the library; null for a
        /// null pointer.</summary>
        public static string Text(IntPtr text)
        {
            if (text == IntPtr.Zero) {
                return null;
            }
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) {
                ++length;
            }
            byte[] bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        /// <summary>The text up to the first zero of a buffer the library
        /// filled.</summary>
        public static string Text(byte[] buffer)
        {
            int length = Array.IndexOf(buffer, (byte)0);
            return Encoding.UTF8.GetString(buffer, 0, length < 0 ? buffer.Length : length);
        }
    }

    /// <summary>One INTOUT file as the library read it: its kind, status,
    /// problems and the values of its kind. A file that could not be read is
    /// an IntoutFile too, with status "error" and the reason as its
    /// problem.</summary>
    public sealed class IntoutFile
    {
        // How many paths go to the library in one table.
        const int BatchSize = 4096;

        readonly int kind;
        readonly int[] states;    // per catalogue index: Native.VALUE_
        readonly object[] values; // int, double or string; null when not read

        /// <summary>The path as given.</summary>
        public string Path { get; }

        /// <summary>"nold" or "pirk"; null when the file's kind could not be
        /// told (it could not be opened, or has no section marker of either
        /// kind).</summary>
        public string Kind { get { return kind == 0 ? null : Native.Text(Native.readquib_kind_name(kind)); } }

        /// <summary>"ok", "warning" (a section missing, cut off or too short:
        /// some values not read) or "error" (not read as an INTOUT file).</summary>
        public string Status { get; }

        /// <summary>The warnings, or for an error its reason; empty when
        /// none.</summary>
        public string[] Problems { get { return (string[])problems.Clone(); } }
        readonly string[] problems;

        /// <summary>The value names of the file's kind, in the order of every
        /// output; empty when its kind could not be told.</summary>
        public string[] Names { get { return kind == 0 ? new string[0] : (string[])Catalogue.Of(kind).Names.Clone(); } }

        IntoutFile(string path, int kind, int status, string problemText, int[] states, object[] values)
        {
            Path = path;
            this.kind = kind;
            Status = Native.Text(Native.readquib_file_status_name(status));
            problems = string.IsNullOrEmpty(problemText)
                           ? new string[0]
                           : problemText.Split(new[] {'\n'}, StringSplitOptions.RemoveEmptyEntries);
            this.states = states;
            this.values = values;
        }

        /// <summary>Reads one file, its kind as the file tells it, the
        /// library's messages dropped. Never throws for the file itself: a
        /// file that cannot be read comes back with status "error".</summary>
        public static IntoutFile Read(string path)
        {
            if (path == null) {
                throw new ArgumentNullException(nameof(path));
            }
            RefuseNul(path, nameof(path));
            IntPtr result;
            int status = Native.readquib_open_utf16(path, Native.KIND_AUTO, Native.MESSAGES_SILENT, out result);
            if (status == Native.ERROR_OPEN || status == Native.ERROR_KIND) {
                return new IntoutFile(path, 0, Native.FILE_ERROR, Native.Text(Native.readquib_error_text()),
                                      new int[0], new object[0]);
            }
            Check(status);
            try {
                return FromHandle(path, result);
            } finally {
                Native.readquib_close(result);
            }
        }

        /// <summary>Reads many files on the library's own threads (jobs: how
        /// many; 0 for one per processor), each of the kind it tells: one
        /// IntoutFile per path, in the order of the paths, unreadable ones
        /// with status "error".</summary>
        public static IReadOnlyList<IntoutFile> ReadMany(IEnumerable<string> paths, int jobs)
        {
            return ReadMany(paths, jobs, null);
        }

        /// <summary>As ReadMany(paths, jobs), telling `progress` now and then
        /// how many files are read so far, on the calling thread.</summary>
        public static IReadOnlyList<IntoutFile> ReadMany(IEnumerable<string> paths, int jobs, IProgress<int> progress)
        {
            if (paths == null) {
                throw new ArgumentNullException(nameof(paths));
            }
            if (jobs < 0) {
                throw new ArgumentOutOfRangeException(nameof(jobs), "jobs is 0 (one per processor) or more");
            }
            var files = new List<IntoutFile>();
            var batch = new List<string>(BatchSize);
            foreach (string path in paths) {
                if (path == null) {
                    throw new ArgumentException("a path is null", nameof(paths));
                }
                RefuseNul(path, nameof(paths));
                batch.Add(path);
                if (batch.Count == BatchSize) {
                    ReadBatch(batch.ToArray(), jobs, progress, files);
                    batch.Clear();
                }
            }
            if (batch.Count > 0) {
                ReadBatch(batch.ToArray(), jobs, progress, files);
            }
            return files.AsReadOnly();
        }

        /// <summary>A real value (a length, area, volume or weight); null when
        /// it was not read.</summary>
        public double? Real(string name)
        {
            int index = IndexOf(name, Native.TYPE_REAL);
            return values[index] == null ? (double?)null : (double)values[index];
        }

        /// <summary>An integer value (a count, a type code, a number); null
        /// when it was not read.</summary>
        public int? Integer(string name)
        {
            int index = IndexOf(name, Native.TYPE_INTEGER);
            return values[index] == null ? (int?)null : (int)values[index];
        }

        /// <summary>The letter of a type code, or the three of
        /// geox_Shell_type_TEMA; null when not read. Where a code has no
        /// letter the library's stand-in letter comes, and State says "no
        /// letter".</summary>
        public string Letters(string name)
        {
            return (string)values[IndexOf(name, Native.TYPE_LETTERS)];
        }

        /// <summary>Any value: an int, a double or a string; null when it was
        /// not read.</summary>
        public object Value(string name)
        {
            return values[IndexOf(name, 0)];
        }

        /// <summary>The unit of a value: "M", "M2", "M3", "kg", or "" for
        /// counts, codes and letters.</summary>
        public string Unit(string name)
        {
            return Catalogue.Of(kind).Units[IndexOf(name, 0)];
        }

        /// <summary>What became of a value: "read", "section not found",
        /// "position not held", "no letter" or "token not read whole" (the
        /// value is there, and Problems names the token).</summary>
        public string State(string name)
        {
            return Native.Text(Native.readquib_value_state_name(states[IndexOf(name, 0)]));
        }

        public override string ToString()
        {
            return Path + ": " + (Kind ?? "kind not told") + ", " + Status;
        }

        // The catalogue index of a name of the file's kind, of `type` unless 0.
        int IndexOf(string name, int type)
        {
            if (name == null) {
                throw new ArgumentNullException(nameof(name));
            }
            int index;
            if (kind == 0 || !Catalogue.Of(kind).Index.TryGetValue(name, out index)) {
                throw new ArgumentException(
                    kind == 0 ? "\"" + name + "\": " + Path + " has no kind, so no values"
                              : "\"" + name + "\" is no value of a " + Kind + " file",
                    nameof(name));
            }
            int actual = Catalogue.Of(kind).Types[index];
            if (type != 0 && actual != type) {
                throw new ArgumentException("\"" + name + "\" is read by " + Catalogue.AccessorOf(actual), nameof(name));
            }
            return index;
        }

        // A status that is neither a file's trouble nor a value's state.
        static void Check(int status)
        {
            if (status == Native.OK) {
                return;
            }
            string text = Native.Text(Native.readquib_status_text(status));
            if (status == Native.ERROR_MEMORY) {
                throw new OutOfMemoryException("ReadQUIBUtilC: " + text);
            }
            throw new InvalidOperationException("ReadQUIBUtilC: " + text);
        }

        static IntoutFile FromHandle(string path, IntPtr result)
        {
            int kind, status;
            Check(Native.readquib_kind(result, out kind));
            Check(Native.readquib_file_status(result, out status));
            UIntPtr length;
            Check(Native.readquib_problems(result, null, UIntPtr.Zero, out length));
            byte[] text = new byte[(int)length.ToUInt32() + 1];
            Check(Native.readquib_problems(result, text, new UIntPtr((uint)text.Length), out length));

            Catalogue catalogue = Catalogue.Of(kind);
            int count = catalogue.Names.Length;
            var states = new int[count];
            var values = new object[count];
            var buffer = new byte[8];
            for (int index = 0; index < count; ++index) {
                string name = catalogue.Names[index];
                Check(Native.readquib_value_state(result, name, out states[index]));
                int got;
                switch (catalogue.Types[index]) {
                case Native.TYPE_INTEGER:
                    int integer;
                    got = Native.readquib_get_int(result, name, out integer);
                    values[index] = integer;
                    break;
                case Native.TYPE_REAL:
                    double real;
                    got = Native.readquib_get_double(result, name, out real, buffer, new UIntPtr((uint)buffer.Length));
                    values[index] = real;
                    break;
                default:
                    int known;
                    got = Native.readquib_get_letters(result, name, buffer, new UIntPtr((uint)buffer.Length), out known);
                    values[index] = Native.Text(buffer);
                    break;
                }
                if (got != Native.NOT_FOUND && got != Native.NOT_HELD) {
                    Check(got);
                }
                if (!IsRead(states[index])) {
                    values[index] = null;
                }
            }
            return new IntoutFile(path, kind, status, Native.Text(text), states, values);
        }

        static bool IsRead(int state)
        {
            return state == Native.VALUE_READ || state == Native.VALUE_NO_LETTER || state == Native.VALUE_NOT_WHOLE;
        }

        // The native name ends at its first NUL: "FILE\0tail" would read FILE.
        static void RefuseNul(string path, string parameter)
        {
            if (path.IndexOf('\0') >= 0) {
                throw new ArgumentException("a path holds a NUL character: " + path.Replace("\0", "\\0"), parameter);
            }
        }

        static void ReadBatch(string[] paths, int jobs, IProgress<int> progress, List<IntoutFile> files)
        {
            IntPtr table;
            int before = files.Count;
            int told = -1;
            Native.Progress tell = null;
            // An exception must not unwind through the library's frames: what
            // Report throws is held, Report is told no more, and the exception
            // is thrown again once the library has returned.
            ExceptionDispatchInfo thrown = null;
            if (progress != null) {
                tell = (context, done, count) => {
                    int sofar = before + (int)done.ToUInt32();
                    if (thrown != null || sofar == told) {
                        return;
                    }
                    told = sofar;
                    try {
                        progress.Report(sofar);
                    } catch (Exception e) {
                        thrown = ExceptionDispatchInfo.Capture(e);
                    }
                };
            }
            int status = Native.readquib_read_table_utf16(paths, new UIntPtr((uint)paths.Length), Native.KIND_AUTO,
                                                          jobs, tell, IntPtr.Zero, out table);
            GC.KeepAlive(tell);
            if (thrown != null) {
                Native.readquib_table_free(table);
                thrown.Throw();
            }
            Check(status);
            try {
                int rows = paths.Length;
                int[] kinds = Column(Native.readquib_table_kinds(table), rows);
                int[] statuses = Column(Native.readquib_table_statuses(table), rows);
                var columns = new Dictionary<int, object[][]>();
                var stateColumns = new Dictionary<int, int[][]>();
                foreach (int kind in new[] {Native.KIND_NOLD, Native.KIND_PIRK}) {
                    if (Array.IndexOf(kinds, kind) >= 0) {
                        TableColumns(table, kind, rows, out object[][] kindValues, out int[][] kindStates);
                        columns[kind] = kindValues;
                        stateColumns[kind] = kindStates;
                    }
                }
                for (int row = 0; row < rows; ++row) {
                    string problems = Native.Text(Native.readquib_table_problems(table, new UIntPtr((uint)row)));
                    int kind = kinds[row];
                    int count = kind == 0 ? 0 : Catalogue.Of(kind).Names.Length;
                    var states = new int[count];
                    var values = new object[count];
                    for (int index = 0; index < count; ++index) {
                        states[index] = stateColumns[kind][index][row];
                        values[index] = IsRead(states[index]) ? columns[kind][index][row] : null;
                    }
                    files.Add(new IntoutFile(paths[row], kind, statuses[row], problems, states, values));
                }
            } finally {
                Native.readquib_table_free(table);
            }
        }

        // Every value column of a kind, boxed per row, and its states.
        static void TableColumns(IntPtr table, int kind, int rows, out object[][] values, out int[][] states)
        {
            Catalogue catalogue = Catalogue.Of(kind);
            int count = catalogue.Names.Length;
            values = new object[count][];
            states = new int[count][];
            for (int index = 0; index < count; ++index) {
                states[index] = Column(Native.readquib_table_value_states(table, kind, index), rows);
                var cells = new object[rows];
                switch (catalogue.Types[index]) {
                case Native.TYPE_INTEGER:
                    int[] integers = Column(Native.readquib_table_integers(table, kind, index), rows);
                    for (int row = 0; row < rows; ++row) {
                        cells[row] = integers[row];
                    }
                    break;
                case Native.TYPE_REAL:
                    IntPtr reals = Native.readquib_table_reals(table, kind, index);
                    var numbers = new double[rows];
                    if (reals == IntPtr.Zero) {
                        throw new InvalidOperationException("ReadQUIBUtilC: a table lacks a column");
                    }
                    Marshal.Copy(reals, numbers, 0, rows);
                    for (int row = 0; row < rows; ++row) {
                        cells[row] = numbers[row];
                    }
                    break;
                default:
                    UIntPtr width;
                    IntPtr letters = Native.readquib_table_letters(table, kind, index, out width);
                    if (letters == IntPtr.Zero) {
                        throw new InvalidOperationException("ReadQUIBUtilC: a table lacks a column");
                    }
                    int size = (int)width.ToUInt32();
                    for (int row = 0; row < rows; ++row) {
                        cells[row] = Native.Text(IntPtr.Add(letters, row * size));
                    }
                    break;
                }
                values[index] = cells;
            }
        }

        static int[] Column(IntPtr column, int rows)
        {
            if (column == IntPtr.Zero) {
                throw new InvalidOperationException("ReadQUIBUtilC: a table lacks a column");
            }
            var cells = new int[rows];
            Marshal.Copy(column, cells, 0, rows);
            return cells;
        }

        /// <summary>Reads the files of a folder walked as the readquib tool
        /// walks one: recursively, in the order of the names' UTF-8 bytes,
        /// links to folders not followed. `pattern` (null for every file)
        /// narrows the walk as the tool's --glob does: `*` and `?` within a
        /// folder, `**` across folders, `[a-z]`; matched against the name
        /// alone when it holds no `/`, else against the path below the folder
        /// (with `/`); a leading `!` leaves out what it matches. A walked
        /// file is read when it tells its kind; one that tells none is left
        /// out, unless the walk took it by its name (`*.intout` in any case,
        /// or a match of the pattern): then it is an IntoutFile with status
        /// "error", as is a folder that cannot be listed.</summary>
        public static IReadOnlyList<IntoutFile> ReadFolder(string folder, string pattern)
        {
            return ReadFolder(folder, pattern, 0);
        }

        /// <summary>As ReadFolder(folder, pattern), on `jobs` threads (0: one
        /// per processor).</summary>
        public static IReadOnlyList<IntoutFile> ReadFolder(string folder, string pattern, int jobs)
        {
            if (folder == null) {
                throw new ArgumentNullException(nameof(folder));
            }
            RefuseNul(folder, nameof(folder));
            if (pattern != null) {
                string reason = FolderWalk.GlobError(pattern);
                if (reason != null) {
                    throw new ArgumentException("invalid pattern '" + pattern + "': " + reason, nameof(pattern));
                }
            }
            var walk = new FolderWalk(pattern);
            walk.Walk(folder, "");
            var readable = new List<string>();
            foreach (FolderWalk.Entry entry in walk.Entries) {
                if (entry.Error == null) {
                    readable.Add(entry.Path);
                }
            }
            IReadOnlyList<IntoutFile> read = ReadMany(readable, jobs);
            var files = new List<IntoutFile>();
            int next = 0;
            foreach (FolderWalk.Entry entry in walk.Entries) {
                if (entry.Error != null) {
                    files.Add(new IntoutFile(entry.Path, 0, Native.FILE_ERROR, entry.Error, new int[0], new object[0]));
                    continue;
                }
                IntoutFile file = read[next++];
                if (file.kind == 0 && !entry.ByName && TellsNoKind(entry.Path)) {
                    continue;
                }
                files.Add(file);
            }
            return files.AsReadOnly();
        }

        // Whether the file was not read for telling no kind (not for
        // failing to open): the walk leaves such a file out.
        static bool TellsNoKind(string path)
        {
            IntPtr result;
            int status = Native.readquib_open_utf16(path, Native.KIND_AUTO, Native.MESSAGES_SILENT, out result);
            if (status == Native.OK) {
                Native.readquib_close(result);
            }
            return status == Native.ERROR_KIND;
        }

        // The library's catalogue of one kind, asked for once.
        sealed class Catalogue
        {
            public string[] Names;
            public int[] Types;
            public string[] Units;
            public Dictionary<string, int> Index;

            static readonly object Lock = new object();
            static readonly Dictionary<int, Catalogue> Kinds = new Dictionary<int, Catalogue>();

            public static Catalogue Of(int kind)
            {
                lock (Lock) {
                    Catalogue catalogue;
                    if (!Kinds.TryGetValue(kind, out catalogue)) {
                        catalogue = Load(kind);
                        Kinds[kind] = catalogue;
                    }
                    return catalogue;
                }
            }

            public static string AccessorOf(int type)
            {
                return type == Native.TYPE_INTEGER ? "Integer" : type == Native.TYPE_REAL ? "Real" : "Letters";
            }

            static Catalogue Load(int kind)
            {
                int count = Native.readquib_value_count(kind);
                var catalogue = new Catalogue {
                    Names = new string[count],
                    Types = new int[count],
                    Units = new string[count],
                    Index = new Dictionary<string, int>(StringComparer.Ordinal),
                };
                for (int index = 0; index < count; ++index) {
                    Native.ValueInfo info;
                    Check(Native.readquib_value_info_at(kind, index, out info));
                    catalogue.Names[index] = Native.Text(info.Name);
                    catalogue.Types[index] = info.Type;
                    catalogue.Units[index] = Native.Text(info.Unit);
                    catalogue.Index[catalogue.Names[index]] = index;
                }
                return catalogue;
            }
        }
    }
    // The files of a folder, as the readquib tool's walk takes them, and
    // its glob matcher, on the names' UTF-8 bytes.
    sealed class FolderWalk
    {
        public sealed class Entry
        {
            public string Path;
            public string Error;  // why it cannot be read at all; null when it can
            public bool ByName;   // taken by its name: never left out in silence
        }

        public readonly List<Entry> Entries = new List<Entry>();
        readonly string pattern;
        static readonly bool IgnoreCase = System.IO.Path.DirectorySeparatorChar == '\\';

        public FolderWalk(string pattern)
        {
            this.pattern = string.IsNullOrEmpty(pattern) ? null : pattern;
        }

        public void Walk(string folder, string relative)
        {
            var found = new List<KeyValuePair<byte[], System.IO.FileSystemInfo>>();
            try {
                foreach (System.IO.FileSystemInfo info in new System.IO.DirectoryInfo(folder).EnumerateFileSystemInfos()) {
                    found.Add(new KeyValuePair<byte[], System.IO.FileSystemInfo>(Encoding.UTF8.GetBytes(info.Name), info));
                }
            } catch (Exception e) when (e is System.IO.IOException || e is UnauthorizedAccessException ||
                                        e is System.Security.SecurityException) {
                Entries.Add(new Entry {Path = folder, Error = "cannot read the folder: " + e.Message});
                return;
            }
            found.Sort((a, b) => CompareBytes(a.Key, b.Key));
            char separator = System.IO.Path.DirectorySeparatorChar;
            bool ends = folder.Length > 0 && (folder[folder.Length - 1] == separator || folder[folder.Length - 1] == '/');
            foreach (var item in found) {
                System.IO.FileSystemInfo info = item.Value;
                string path = folder + (ends ? "" : separator.ToString()) + info.Name;
                string inside = relative.Length == 0 ? info.Name : relative + "/" + info.Name;
                bool link = (info.Attributes & System.IO.FileAttributes.ReparsePoint) != 0;
                if (link) {
                    // A link to a file is read; a link to a folder is not
                    // followed, so that no walk runs in a circle.
                    if (!System.IO.File.Exists(path) || System.IO.Directory.Exists(path)) {
                        continue;
                    }
                } else if (info is System.IO.DirectoryInfo) {
                    Walk(path, inside);
                    continue;
                }
                bool byName;
                if (Wanted(inside, out byName)) {
                    Entries.Add(new Entry {Path = path, ByName = byName || NamedAsIntout(info.Name)});
                }
            }
        }

        bool Wanted(string relative, out bool byName)
        {
            byName = false;
            if (pattern == null) {
                return true;
            }
            bool negated = pattern[0] == '!';
            bool matches = Matches(negated ? pattern.Substring(1) : pattern, relative, IgnoreCase);
            byName = !negated && matches;
            return negated ? !matches : matches;
        }

        static bool NamedAsIntout(string name)
        {
            // In any case of its ASCII letters, as the tool compares it.
            const string suffix = ".intout";
            if (name.Length <= suffix.Length) {
                return false;
            }
            for (int i = 0; i < suffix.Length; ++i) {
                char c = name[name.Length - suffix.Length + i];
                if ((c >= 'A' && c <= 'Z' ? (char)(c + 32) : c) != suffix[i]) {
                    return false;
                }
            }
            return true;
        }

        static int CompareBytes(byte[] a, byte[] b)
        {
            for (int i = 0; i < a.Length && i < b.Length; ++i) {
                if (a[i] != b[i]) {
                    return a[i] < b[i] ? -1 : 1;
                }
            }
            return a.Length.CompareTo(b.Length);
        }

        // Why a pattern is no glob, or null when it is one.
        public static string GlobError(string text)
        {
            byte[] p = Encoding.UTF8.GetBytes(text);
            int start = p.Length > 0 && p[0] == '!' ? 1 : 0;
            if (p.Length == start) {
                return "an empty pattern";
            }
            for (int i = start; i < p.Length; ++i) {
                if (p[i] != '[') {
                    continue;
                }
                int q = i + 1;
                if (q < p.Length && (p[q] == '!' || p[q] == '^')) {
                    ++q;
                }
                if (q < p.Length) {
                    ++q;
                }
                while (q < p.Length && p[q] != ']') {
                    ++q;
                }
                if (q >= p.Length) {
                    return "'[' without its ']'";
                }
                i = q;
            }
            return null;
        }

        public static bool Matches(string patternText, string pathText, bool ignoreCase)
        {
            byte[] pattern = Encoding.UTF8.GetBytes(patternText);
            byte[] path = Encoding.UTF8.GetBytes(pathText);
            if (Array.IndexOf(pattern, (byte)'/') < 0) {
                int slash = Array.LastIndexOf(path, (byte)'/');
                var name = new byte[path.Length - slash - 1];
                Array.Copy(path, slash + 1, name, 0, name.Length);
                return Match(Collapsed(pattern), name, ignoreCase);
            }
            if (pattern[0] == '/') {
                var rest = new byte[pattern.Length - 1];
                Array.Copy(pattern, 1, rest, 0, rest.Length);
                pattern = rest;
            }
            return Match(Collapsed(pattern), path, ignoreCase);
        }

        static bool Same(byte a, byte b, bool ignoreCase)
        {
            return ignoreCase ? Lower(a) == Lower(b) : a == b;
        }

        static byte Lower(byte c)
        {
            return c >= 'A' && c <= 'Z' ? (byte)(c + 32) : c;
        }

        // A bracket expression just past its '[': whether c is of it, and
        // where it ends (-1 when never closed).
        static bool Bracket(byte[] p, int i, int c, bool ignoreCase, out int next)
        {
            bool negate = i < p.Length && (p[i] == '!' || p[i] == '^');
            if (negate) {
                ++i;
            }
            bool matched = false;
            for (bool first = true; i < p.Length && (first || p[i] != ']'); first = false) {
                byte low = p[i], high = low;
                if (i + 2 < p.Length && p[i + 1] == '-' && p[i + 2] != ']') {
                    high = p[i + 2];
                    i += 3;
                } else {
                    ++i;
                }
                if (c >= 0 && (Same((byte)c, low, ignoreCase) || (low <= c && c <= high))) {
                    matched = true;
                }
            }
            if (i >= p.Length) {
                next = -1;
                return false;
            }
            next = i + 1;
            return matched != negate;
        }

        static bool TwoStars(byte[] p, int i)
        {
            return i + 1 < p.Length && p[i] == '*' && p[i + 1] == '*' && (i == 0 || p[i - 1] != '*') &&
                   (i + 2 >= p.Length || p[i + 2] != '*');
        }

        // Runs of "**/" are one.
        static byte[] Collapsed(byte[] p)
        {
            var output = new List<byte>();
            for (int i = 0; i < p.Length;) {
                if (TwoStars(p, i) && i + 2 < p.Length && p[i + 2] == '/' && TwoStars(p, i + 3) &&
                    (i + 5 == p.Length || p[i + 5] == '/')) {
                    i += 3;
                    continue;
                }
                output.Add(p[i++]);
            }
            return output.ToArray();
        }

        const int Literal = 0, AnyOne = 1, InBracket = 2, Star = 3, Across = 4, Folders = 5;

        static List<int[]> Compile(byte[] p)
        {
            var steps = new List<int[]>();  // {kind, byte or bracket start}
            for (int i = 0; i < p.Length;) {
                byte c = p[i];
                if (c == '*') {
                    int stars = 0;
                    while (i < p.Length && p[i] == '*') {
                        ++stars;
                        ++i;
                    }
                    if (stars == 1) {
                        steps.Add(new[] {Star, 0});
                    } else if (stars % 2 == 0 && i < p.Length && p[i] == '/') {
                        if (stars > 2) {
                            steps.Add(new[] {Across, 0});
                        }
                        steps.Add(new[] {Folders, 0});
                        steps.Add(new[] {Across, 0});
                    } else {
                        steps.Add(new[] {Across, 0});
                    }
                    continue;
                }
                if (c == '?') {
                    steps.Add(new[] {AnyOne, 0});
                    ++i;
                    continue;
                }
                if (c == '[') {
                    int next;
                    Bracket(p, i + 1, -1, false, out next);
                    if (next >= 0) {
                        steps.Add(new[] {InBracket, i + 1});
                        i = next;
                        continue;
                    }
                }
                steps.Add(new[] {Literal, c});
                ++i;
            }
            return steps;
        }

        static bool Match(byte[] pattern, byte[] text, bool ignoreCase)
        {
            List<int[]> steps = Compile(pattern);
            int count = steps.Count;
            var now = new bool[count + 3];
            now[0] = true;
            Close(steps, now);
            foreach (byte c in text) {
                var after = new bool[count + 3];
                bool alive = false;
                for (int i = 0; i < count; ++i) {
                    if (!now[i]) {
                        continue;
                    }
                    int[] step = steps[i];
                    int unused;
                    switch (step[0]) {
                    case Literal: after[i + 1] |= Same((byte)step[1], c, ignoreCase); break;
                    case AnyOne: after[i + 1] |= c != '/'; break;
                    case InBracket: after[i + 1] |= c != '/' && Bracket(pattern, step[1], c, ignoreCase, out unused); break;
                    case Star: after[i] |= c != '/'; break;
                    case Across: after[i] = true; break;
                    default: break;
                    }
                    alive = alive || after[i] || after[i + 1];
                }
                if (!alive) {
                    return false;
                }
                Close(steps, after);
                now = after;
            }
            return now[count];
        }

        // Steps that match nothing are passed over; they only lead forward.
        static void Close(List<int[]> steps, bool[] reached)
        {
            for (int i = 0; i < steps.Count; ++i) {
                if (!reached[i]) {
                    continue;
                }
                int kind = steps[i][0];
                if (kind == Star || kind == Across || kind == Folders) {
                    reached[i + 1] = true;
                }
                if (kind == Folders) {
                    reached[i + 3] = true;
                }
            }
        }
    }
}
