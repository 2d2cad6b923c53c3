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
}
