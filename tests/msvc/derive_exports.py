#!/usr/bin/env python3
"""Derives the export table that a public header gives a DLL built in MSVC
mode: every member of every exported class, its virtual table, the exported
functions and variables, under Microsoft's decorated names (a C header's
functions under their bare names).

The compiler decorates them itself: the header is compiled in MSVC mode and
its syntax tree read for each declaration's decorated name. The tree names a
destructor by its complete-object variant; the DLL exports the base variant,
which a small probe, made from the same tree, has the compiler reference.

Usage: derive_exports.py [--header NAME] --clang CLANG++ --nm LLVM-NM --include DIR -- FLAGS...
Prints the names, sorted, one a line.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

def compile_args(args, flags):
    return [args.clang, "--target=x86_64-pc-windows-msvc", "-std=c++17", "-I", args.include] + flags


def own_declarations(tree, header):
    """Top-level declarations of the header, in order, also those inside an
    extern "C" block."""
    current = None
    for node in tree.get("inner", []):
        location = node.get("loc", {})
        # The dump names a file only where it changes.
        if "file" in location:
            current = location["file"]
        elif "spellingLoc" in location and "file" in location["spellingLoc"]:
            current = location["spellingLoc"]["file"]
        if current is None or os.path.basename(current) != header:
            continue
        if node.get("kind") == "LinkageSpecDecl":
            for inner in node.get("inner", []):
                yield inner
        else:
            yield node


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", default="ReadQUIBUtil.h")
    parser.add_argument("--clang", required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--include", required=True)
    parser.add_argument("flags", nargs="*")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "surface.cpp")
        with open(source, "w") as out:
            out.write('#include "%s"\n' % args.header)
        dump = subprocess.run(
            compile_args(args, args.flags) + ["-DREADQUIBUTIL_BUILDING", "-DREADQUIBUTILC_BUILDING", "-fsyntax-only",
                                              "-Xclang", "-ast-dump=json", source],
            check=True, stdout=subprocess.PIPE).stdout
        tree = json.loads(dump)

        names = set()
        destructor_classes = []
        for node in own_declarations(tree, args.header):
            kind = node.get("kind")
            exported = any(a.get("kind") == "DLLExportAttr" for a in node.get("inner", []))
            if kind in ("FunctionDecl", "VarDecl") and exported:
                names.add(node["mangledName"])
            if kind != "CXXRecordDecl" or not node.get("completeDefinition"):
                continue
            functions = [m for m in node.get("inner", []) if not m.get("isImplicit") and
                         m.get("kind") in ("CXXConstructorDecl", "CXXDestructorDecl", "CXXMethodDecl")]
            if not functions:
                continue  # plain data, such as a C interface's structs
            if not exported:
                sys.exit("class %s is not exported" % node["name"])
            if node.get("definitionData", {}).get("isPolymorphic"):
                names.add("??_7%s@@6B@" % node["name"])
            for member in node.get("inner", []):
                if member.get("isImplicit"):
                    continue
                if member.get("kind") == "CXXDestructorDecl":
                    destructor_classes.append(node["name"])
                elif member.get("kind") in ("CXXConstructorDecl", "CXXMethodDecl"):
                    names.add(member["mangledName"])

        # A qualified destructor call references the base destructor by name.
        probe = os.path.join(work, "destructors.cpp")
        with open(probe, "w") as out:
            out.write('#include "%s"\n' % args.header)
            for i, name in enumerate(destructor_classes):
                out.write("void destroy%d(%s* object) { object->%s::~%s(); }\n" % (i, name, name, name))
        probe_object = os.path.join(work, "destructors.obj")
        subprocess.run(compile_args(args, args.flags) + ["-c", probe, "-o", probe_object], check=True)
        undefined = subprocess.run([args.nm, "--undefined-only", "--format=just-symbols", probe_object],
                                   check=True, stdout=subprocess.PIPE, text=True).stdout.split()
        destructors = [n[len("__imp_"):] for n in undefined if n.startswith("__imp_??1")]
        if len(destructors) != len(destructor_classes):
            sys.exit("the destructor probe referenced %d destructors, not %d" %
                     (len(destructors), len(destructor_classes)))
        names.update(destructors)

    for name in sorted(names):
        print(name)


if __name__ == "__main__":
    main()
