// ReadQUIBUtil.cs against the C library: the examples, cut-off and
// unreadable files, a name outside every Windows code page, the batch read
// against the single one, and the names the catalogue gives. Arguments: the
// source tree and an empty folder to write files into.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using ReadQUIBUtil;

// Keeps what it is told, on the thread that tells it.
sealed class Recorder : IProgress<int>
{
    public readonly List<int> Counts = new List<int>();

    public void Report(int value)
    {
        Counts.Add(value);
    }
}

// Throws from Report, as a host's progress bar may; counts its calls.
sealed class Thrower : IProgress<int>
{
    public readonly InvalidOperationException Thrown = new InvalidOperationException("the progress bar is gone");
    public int Calls;

    public void Report(int value)
    {
        ++Calls;
        throw Thrown;
    }
}

static class BindingTest
{
    static int failures;
    static string root;
    static string work;

    static void Check(bool condition, string what)
    {
        if (!condition) {
            Console.WriteLine("check failed: " + what);
            ++failures;
        }
    }

    static void Equal<T>(T actual, T expected, string what)
    {
        if (!EqualityComparer<T>.Default.Equals(actual, expected)) {
            Console.WriteLine("check failed: " + what + ": " + Show(actual) + ", expected " + Show(expected));
            ++failures;
        }
    }

    static string Show(object value)
    {
        return value == null ? "null" : value is double ? ((double)value).ToString("R") : "\"" + value + "\"";
    }

    static void Throws<E>(Action action, string what) where E : Exception
    {
        try {
            action();
        } catch (E) {
            return;
        } catch (Exception other) {
            Console.WriteLine("check failed: " + what + ": threw " + other.GetType().Name);
            ++failures;
            return;
        }
        Console.WriteLine("check failed: " + what + ": did not throw");
        ++failures;
    }

    static string Source(params string[] parts)
    {
        return Path.Combine(new[] {root}.Concat(parts).ToArray());
    }

    // The names of a kind's values in the catalogue's order, from its
    // checked-in listing (tests/catalogue/values.txt, held to the catalogue by
    // the suite), so that a new value needs no edit here.
    static string[] ListedNames(string kind)
    {
        return File.ReadLines(Source("tests", "catalogue", "values.txt"))
            .Select(line => line.Split(' '))
            .Where(words => words.Length > 3 && words[0] == "value" && words[1] == kind)
            .Select(words => words[3])
            .ToArray();
    }

    static void Examples()
    {
        IntoutFile nold = IntoutFile.Read(Source("examples", "shell-and-tube.intout"));
        Equal(nold.Kind, "nold", "NOLD kind");
        Equal(nold.Status, "ok", "NOLD status");
        Equal(nold.Problems.Length, 0, "NOLD problems");
        Equal(nold.Real("geox_Tube_length"), 6.096, "tube length");
        Equal(nold.Unit("geox_Tube_length"), "M", "tube length unit");
        Equal(nold.Real("geox_Shell_dia"), 0.889, "shell diameter");
        Equal(nold.Integer("geox_Bundle_numtubes"), 478, "tubes");
        Equal(nold.Unit("geox_Bundle_numtubes"), "", "a count has no unit");
        Equal(nold.Integer("diag_numofwarnings"), 2, "warnings");
        Equal(nold.Letters("geox_Shell_type_TEMA"), "AES", "TEMA designation");
        Equal(nold.Letters("geox_Shell_type_shell_letter"), "E", "shell letter");
        Equal(nold.State("geox_Tube_length"), "read", "tube length state");
        Equal(nold.Value("geox_Bundle_numtubes"), (object)478, "a value as an object");

        IntoutFile pirk = IntoutFile.Read(Source("examples", "plate-fin.intout"));
        Equal(pirk.Kind, "pirk", "PIRK kind");
        Equal(pirk.Status, "ok", "PIRK status");
        Equal(pirk.Real("geox_ExchVolume"), 20.916000000000004, "volume, as the library computed it");
        Equal(pirk.Unit("geox_ExchVolume"), "M3", "volume unit");
        Equal(pirk.Real("geox_tot_ht_trs_SA"), 4826.5, "surface area");
        Equal(pirk.Unit("geox_tot_ht_trs_SA"), "M2", "area unit");
        Equal(pirk.Real("altd_ExchWt_empty"), 13412.5, "weight empty");
        Equal(pirk.Unit("altd_ExchWt_empty"), "kg", "weight unit");
        Equal(pirk.Integer("cont_bestdesignnumber"), 3, "best design");

        // The names are the catalogue's, each kind its own, every one usable.
        string[] noldNames = nold.Names;
        string[] pirkNames = pirk.Names;
        Equal(string.Join(" ", noldNames), string.Join(" ", ListedNames("NOLD")), "NOLD names");
        Equal(string.Join(" ", pirkNames), string.Join(" ", ListedNames("PIRK")), "PIRK names");
        Check(noldNames.Length > 0 && pirkNames.Length > 0, "names listed");
        Check(pirkNames.Contains("altd_ExchWt_oper") && !noldNames.Contains("altd_ExchWt_oper"), "names of a kind");
        foreach (string name in noldNames) {
            Check(nold.Value(name) != null && nold.State(name) == "read", "example value " + name);
        }
        foreach (string name in pirkNames) {
            Check(pirk.Value(name) != null && pirk.State(name) == "read", "example value " + name);
        }
        noldNames[0] = "changed";
        Equal(nold.Names[0], "diag_numofwarnings", "Names is a copy");
    }

    static void NotRead()
    {
        // Cut off mid-write: the GEOM section never ends.
        IntoutFile cut = IntoutFile.Read(Source("c", "tests", "fixtures", "nold_cut_off.intout"));
        Equal(cut.Kind, "nold", "cut-off kind");
        Equal(cut.Status, "warning", "cut-off status");
        Equal(string.Join("|", cut.Problems), "GEOM section ends without its end marker", "cut-off problems");
        Equal(cut.Real("geox_Tube_length"), null, "a value past the cut");
        Equal(cut.State("geox_Tube_length"), "position not held", "its state");
        Equal(cut.Unit("geox_Tube_length"), "M", "its unit all the same");
        Check(cut.Real("geox_Shell_dia") != null, "a value before the cut");
        Equal(cut.Letters("geox_Shell_type_TEMA"), "AES", "letters before the cut");

        // The example cut off after its GEOM section's first data line, here.
        byte[] whole = File.ReadAllBytes(Source("examples", "shell-and-tube.intout"));
        string text = Encoding.ASCII.GetString(whole);
        int marker = text.IndexOf("%%GEOM", StringComparison.Ordinal);
        int cutAt = text.IndexOf('\n', text.IndexOf('\n', marker) + 1) + 1;
        string crashed = Path.Combine(work, "crashed.intout");
        File.WriteAllBytes(crashed, whole.Take(cutAt).ToArray());
        IntoutFile half = IntoutFile.Read(crashed);
        Equal(half.Status, "warning", "example cut off");
        Check(half.Problems.Contains("GEOM section ends without its end marker"), "example cut off: problem");
        Equal(half.Integer("diag_numofwarnings"), 2, "example cut off: DIAGNOSTICS whole");
        Equal(half.Integer("geox_Bundle_numtubes"), null, "example cut off: tubes not read");
        Equal(half.Letters("geox_Shell_type_TEMA"), null, "example cut off: letters not read");
        Equal(half.State("geox_Shell_type_TEMA"), "position not held", "example cut off: their state");
        Equal(half.Integer("geox_numdatapts"), 1, "example cut off: the first data line read");

        // A section not found.
        IntoutFile noGeom = IntoutFile.Read(Source("c", "tests", "fixtures", "nold_no_geom.intout"));
        Equal(noGeom.Real("geox_Shell_dia"), null, "no GEOM: not read");
        Equal(noGeom.State("geox_Shell_dia"), "section not found", "no GEOM: state");

        // A code without a letter: the stand-in letter, and its state.
        IntoutFile codes = IntoutFile.Read(Source("c", "tests", "fixtures", "nold_unknown_codes.intout"));
        Equal(codes.Letters("geox_Shell_type_TEMA"), "AEV", "stand-in letters");
        Equal(codes.State("geox_Shell_type_TEMA"), "no letter", "stand-in letters' state");

        // A token not read whole: the library's value, its state, a warning.
        IntoutFile partly = IntoutFile.Read(Source("c", "tests", "fixtures", "nold_tokens_not_whole.intout"));
        Equal(partly.Real("geox_Tube_length"), 0.6096, "token not read whole: the value");
        Equal(partly.State("geox_Tube_length"), "token not read whole", "token not read whole: its state");
        Equal(partly.Status, "warning", "token not read whole: a warning");
        Check(partly.Problems.Contains("GEOM position 48: \"0.60960D+01\" read as 0.6096"),
              "token not read whole: the problem");
    }

    static void Unreadable()
    {
        var cases = new[] {
            new {Path = Path.Combine(work, "no such file.intout"), Reason = "No such file or directory"},
            new {Path = work, Reason = "is a directory"},
            new {Path = Source("c", "tests", "fixtures", "kind_after_end_of_text.intout"),
                 Reason = "no DIAGNOSTICS, GEOM, CONT or GEOX marker"},
            new {Path = Path.Combine(work, "half \uD83D.intout"), Reason = "the file name is not UTF-16"},
        };
        foreach (var c in cases) {
            IntoutFile file = IntoutFile.Read(c.Path);
            Equal(file.Path, c.Path, "unreadable: path as given");
            Equal(file.Status, "error", "unreadable: status of " + c.Path);
            Equal(file.Kind, null, "unreadable: kind of " + c.Path);
            Equal(string.Join("|", file.Problems), c.Reason, "unreadable: reason of " + c.Path);
            Equal(file.Names.Length, 0, "unreadable: no names");
            Throws<ArgumentException>(() => file.Real("geox_Tube_length"), "unreadable: a value");
        }
        // Opened, but none of its kind's sections there.
        string empty = Path.Combine(work, "only a marker.intout");
        File.WriteAllText(empty, "text\n %%END GEOM\n");
        IntoutFile noSections = IntoutFile.Read(empty);
        Equal(noSections.Status, "error", "no section: status");
        Equal(noSections.Kind, null, "no section: kind");
    }

    static void Names()
    {
        // Outside every Windows code page: handed over as UTF-16, opened as
        // that name.
        string path = Source("c", "tests", "names", "W\u00e4rmetauscher \u0394\u03c4 \u6362\u70ed\u5668.intout");
        Check(File.Exists(path), "the fixture " + path + " exists");
        IntoutFile file = IntoutFile.Read(path);
        Equal(file.Status, "ok", "non-ASCII name: status");
        Equal(file.Path, path, "non-ASCII name: path as given");
        Equal(file.Integer("diag_numofwarnings"), 5, "non-ASCII name: its own value");
        IntoutFile[] many = IntoutFile.ReadMany(new[] {path, path}, 2).ToArray();
        Equal(many.Length, 2, "non-ASCII name in a batch");
        Check(many.All(f => f.Status == "ok" && f.Integer("diag_numofwarnings") == 5), "non-ASCII name in a batch: read");

        // A character past the Basic Multilingual Plane: a surrogate pair.
        string pair = Path.Combine(work, "Kühler \U0001F525.intout");
        File.Copy(Source("examples", "plate-fin.intout"), pair);
        Equal(IntoutFile.Read(pair).Real("geox_ExchVolume"), 20.916000000000004, "a name with a surrogate pair");
    }

    static void Errors()
    {
        IntoutFile nold = IntoutFile.Read(Source("examples", "shell-and-tube.intout"));
        Throws<ArgumentException>(() => nold.Real("altd_ExchWt_empty"), "a PIRK name on a NOLD file");
        Throws<ArgumentException>(() => nold.Unit("no_such_value"), "an unknown name");
        Throws<ArgumentException>(() => nold.State("Geox_Tube_length"), "names are case-sensitive");
        Throws<ArgumentException>(() => nold.Integer("geox_Tube_length"), "a real as an integer");
        Throws<ArgumentException>(() => nold.Real("geox_Bundle_numtubes"), "an integer as a real");
        Throws<ArgumentException>(() => nold.Letters("geox_Bundle_numtubes"), "an integer as letters");
        Throws<ArgumentNullException>(() => nold.Real(null), "a null name");
        Throws<ArgumentNullException>(() => IntoutFile.Read(null), "a null path");
        Throws<ArgumentNullException>(() => IntoutFile.ReadMany(null, 0), "no paths");
        Throws<ArgumentException>(() => IntoutFile.ReadMany(new string[] {"a", null}, 0), "a null among the paths");
        Throws<ArgumentOutOfRangeException>(() => IntoutFile.ReadMany(new[] {"a"}, -1), "negative jobs");
        Equal(IntoutFile.ReadMany(new string[0], 0).Count, 0, "no paths, no files");
        // The native name would end at the NUL and read another file.
        string example = Source("examples", "shell-and-tube.intout");
        Throws<ArgumentException>(() => IntoutFile.Read(example + "\0tail"), "a NUL in a path");
        Throws<ArgumentException>(() => IntoutFile.ReadMany(new[] {example, example + "\0"}, 0),
                                  "a NUL among the paths");
    }

    // Every property and value of two reads of one file.
    static bool Same(IntoutFile a, IntoutFile b)
    {
        if (a.Path != b.Path || a.Kind != b.Kind || a.Status != b.Status ||
            !a.Problems.SequenceEqual(b.Problems) || !a.Names.SequenceEqual(b.Names)) {
            return false;
        }
        return a.Names.All(n => Equals(a.Value(n), b.Value(n)) && a.State(n) == b.State(n) && a.Unit(n) == b.Unit(n));
    }

    static IEnumerable<string> Lazy()
    {
        yield return Source("examples", "plate-fin.intout");
        yield return Path.Combine(work, "missing.intout");
        yield return Source("examples", "shell-and-tube.intout");
    }

    static void Many()
    {
        string fixtures = Source("c", "tests", "fixtures");
        var kinds = Directory.GetFiles(fixtures).OrderBy(p => p, StringComparer.Ordinal).ToList();
        kinds.Add(Source("examples", "shell-and-tube.intout"));
        kinds.Add(Source("examples", "plate-fin.intout"));
        kinds.Add(Path.Combine(work, "missing.intout"));
        kinds.Add(work);
        var single = kinds.Select(IntoutFile.Read).ToList();
        // More paths than one table takes: the batches keep the order.
        var paths = new List<string>();
        for (int i = 0; paths.Count < 4096 + 300; ++i) {
            paths.Add(kinds[i % kinds.Count]);
        }
        foreach (int jobs in new[] {0, 1, 3}) {
            IReadOnlyList<IntoutFile> files = IntoutFile.ReadMany(paths, jobs);
            Equal(files.Count, paths.Count, "one file per path, jobs " + jobs);
            int differing = 0;
            for (int i = 0; i < files.Count; ++i) {
                if (!Same(files[i], single[i % kinds.Count])) {
                    if (differing++ == 0) {
                        Console.WriteLine("  first differing row " + i + ": " + files[i] + " against " + single[i % kinds.Count]);
                    }
                }
            }
            Equal(differing, 0, "rows differing from the single reads, jobs " + jobs);
        }
        // Progress across the batches: as it goes, never back, to the end.
        var told = new Recorder();
        Equal(IntoutFile.ReadMany(paths, 2, told).Count, paths.Count, "a read with progress");
        Check(told.Counts.Count >= 2, "progress told in each batch");
        Check(told.Counts.Zip(told.Counts.Skip(1), (a, b) => a < b).All(x => x), "progress goes forward");
        Equal(told.Counts.LastOrDefault(), paths.Count, "progress ends at the whole count");
        Check(told.Counts.Any(c => c == 4096), "the first batch's end told");

        // A Report that throws: its exception, thrown again once the library
        // has returned, Report not called again, no further batch read; the
        // next reads go on as before.
        foreach (int jobs in new[] {1, 3}) {
            var thrower = new Thrower();
            Exception caught = null;
            try {
                IntoutFile.ReadMany(paths, jobs, thrower);
            } catch (Exception e) {
                caught = e;
            }
            Check(ReferenceEquals(caught, thrower.Thrown), "the progress's own exception, jobs " + jobs);
            Equal(thrower.Calls, 1, "no Report after it threw, jobs " + jobs);
            Equal(IntoutFile.ReadMany(paths, jobs, told).Count, paths.Count, "a read after the progress threw");
        }

        // Lazily enumerated paths are taken once, in order.
        string[] statuses = IntoutFile.ReadMany(Lazy(), 0).Select(f => f.Kind + " " + f.Status).ToArray();
        Equal(string.Join(", ", statuses), "pirk ok,  error, nold ok", "a lazy sequence");
    }

    // ReadFolder walks as the readquib tool does: recursively, in the order
    // of the names' bytes, links to folders not followed, files that tell no
    // kind left out unless taken by their name.
    static void Folders()
    {
        string study = Path.Combine(work, "study");
        string nold = File.ReadAllText(Path.Combine(root, "examples", "shell-and-tube.intout"));
        string pirk = File.ReadAllText(Path.Combine(root, "examples", "plate-fin.intout"));
        var made = new[] {"run1/a.intout", "run1/B.intout", "run1/deep/c.intout", "Run2/x.intout", "run2/b1.intout",
                          "run2/\u00e9.intout", "z.out", "run1/deep/n1.intout"};
        foreach (string name in made) {
            string path = Path.Combine(study, name);
            Directory.CreateDirectory(Path.GetDirectoryName(path));
            File.WriteAllText(path, name.Contains("b") ? pirk : nold);
        }
        File.WriteAllText(Path.Combine(study, "notes.txt"), "no markers here\n");
        File.WriteAllText(Path.Combine(study, "empty.INTOUT"), "");
        Check(Link(Path.Combine(study, "run1", "loop"), ".."), "a link to a folder made");
        Check(Link(Path.Combine(study, "link.intout"), "run1/a.intout"), "a link to a file made");
        // (pattern, the files read below the study, "!" after an error)
        var walks = new[] {
            new[] {null, "Run2/x.intout empty.INTOUT! link.intout run1/B.intout run1/a.intout run1/deep/c.intout " +
                         "run1/deep/n1.intout run2/b1.intout run2/\u00e9.intout z.out"},
            new[] {"*.out", "z.out"},
            new[] {"*.txt", "notes.txt!"},
            new[] {"run1/**/*.intout", "run1/B.intout run1/a.intout run1/deep/c.intout run1/deep/n1.intout"},
            new[] {"**/n?.intout", "run1/deep/n1.intout"},
            new[] {"[a-c]*", "run1/a.intout run1/deep/c.intout run2/b1.intout"},
            new[] {"!*.intout", "empty.INTOUT! z.out"},
        };
        foreach (string[] walk in walks) {
            var shown = IntoutFile.ReadFolder(study, walk[0])
                            .Select(f => f.Path.Substring(study.Length + 1).Replace('\\', '/') + (f.Status == "error" ? "!" : ""));
            Equal(string.Join(" ", shown), walk[1], "the walk of " + (walk[0] ?? "every file"));
        }
        IntoutFile cut = IntoutFile.ReadFolder(study, "empty.INTOUT").Single();
        Equal(cut.Problems.Single(), "no DIAGNOSTICS, GEOM, CONT or GEOX marker", "a file taken by its name: its reason");
        Equal(string.Join(" ", IntoutFile.ReadFolder(study, "*b*").Select(f => f.Kind)), "pirk", "kinds as the files tell");
        Throws<ArgumentException>(() => IntoutFile.ReadFolder(study, "a[b"), "a '[' without its ']'");
        IntoutFile missing = IntoutFile.ReadFolder(Path.Combine(work, "no such folder"), null).Single();
        Check(missing.Status == "error" && missing.Problems.Single().StartsWith("cannot read the folder: "),
              "a folder that cannot be listed: " + missing.Problems.FirstOrDefault());
    }

    static bool Link(string path, string target)
    {
        var start = new System.Diagnostics.ProcessStartInfo("ln", "-s " + target + " \"" + path + "\"") {UseShellExecute = false};
        using (var process = System.Diagnostics.Process.Start(start)) {
            process.WaitForExit();
            return process.ExitCode == 0;
        }
    }

    // One path: a table of one row, read on as many threads as asked for
    // (the library runs no more than one), with its progress told.
    static void One()
    {
        var paths = new[] {
            Source("examples", "shell-and-tube.intout"), Source("examples", "plate-fin.intout"),
            Source("c", "tests", "fixtures", "nold_cut_off.intout"), Path.Combine(work, "missing.intout"), work,
        };
        foreach (string path in paths) {
            IntoutFile alone = IntoutFile.Read(path);
            foreach (int jobs in new[] {0, 1, 3}) {
                var told = new Recorder();
                IReadOnlyList<IntoutFile> files = IntoutFile.ReadMany(new List<string> {path}, jobs, told);
                Equal(files.Count, 1, "one path, one file, jobs " + jobs + ": " + path);
                Check(files.Count == 1 && Same(files[0], alone), "one path read as alone, jobs " + jobs + ": " + path);
                Equal(string.Join(" ", told.Counts), "1", "one path's progress, jobs " + jobs + ": " + path);
            }
        }
    }

    static int Main(string[] args)
    {
        if (args.Length != 2) {
            Console.WriteLine("usage: BindingTest.exe SOURCE_TREE WORK_FOLDER");
            return 2;
        }
        root = args[0];
        work = args[1];
        Examples();
        NotRead();
        Unreadable();
        Names();
        Errors();
        Many();
        Folders();
        One();
        Console.WriteLine(failures == 0 ? "all checks passed" : failures + " checks failed");
        return failures == 0 ? 0 : 1;
    }
}
