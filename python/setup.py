"""Builds the koriva package: the tvr_koriva library compiled from the
source tree that holds this directory, and the _koriva module over its
streaming interface, linked into one extension (no separate library to
install, nothing to put on LD_LIBRARY_PATH).

The library's sources are those that the top CMakeLists.txt lists in
TVR_LIBRARY_SOURCES and TVR_PLATFORM_SOURCES (the Linux side), with the load
hook dll/so_entry.cpp, whose constructor attaches the library when the
extension is loaded.  KORIVA_BUILD_JOBS sets how many compile at once
(default: the cores, at most 8).
"""
import glob
import os
import re
import sys
from concurrent.futures import ThreadPoolExecutor

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.realpath(__file__))
ROOT = os.path.dirname(HERE)
LOAD_HOOK = "dll/so_entry.cpp"


if not (os.path.isfile(os.path.join(ROOT, "include", "koriva.h"))
        and os.path.isfile(os.path.join(ROOT, "CMakeLists.txt"))):
    sys.exit(
        "koriva: the tvr_koriva sources are not in %s; this package builds only from the python/ "
        "directory of a tvr_koriva source tree (python3 -m pip install ./python)" % ROOT
    )

with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
    CMAKE_LISTS = f.read()


def library_sources():
    """The .cpp files of the CMake source lists (Windows files left out), and the load hook."""
    found = []
    for block in re.findall(r"(?:set|list\(APPEND)\s*\(?\s*TVR_(?:LIBRARY|PLATFORM)_SOURCES\b([^)]*)\)", CMAKE_LISTS):
        found += [f for f in re.findall(r"[\w/.-]+\.cpp", block) if not f.startswith("platform/windows/")]
    missing = [f for f in found + [LOAD_HOOK] if not os.path.isfile(os.path.join(ROOT, f))]
    if len(found) < 10 or missing:
        sys.exit("koriva: cannot read the library's sources from %s (found %d, missing %s)"
                 % (os.path.join(ROOT, "CMakeLists.txt"), len(found), ", ".join(missing) or "none"))
    return [os.path.relpath(os.path.join(ROOT, f), HERE) for f in found + [LOAD_HOOK]]


def library_headers(sources):
    """Every header beside the sources and in include/: a change to one rebuilds the extension."""
    folders = sorted({os.path.dirname(os.path.join(HERE, f)) for f in sources} | {os.path.join(ROOT, "include")})
    found = []
    for folder in folders:
        for pattern in ("*.h", "*.inc"):
            found += sorted(glob.glob(os.path.join(folder, pattern)))
    return [os.path.relpath(f, HERE) for f in found]


def library_version():
    """The VERSION of the top CMakeLists.txt's project()."""
    return re.search(r"project\(tvr_koriva\s+VERSION\s+([0-9.]+)", CMAKE_LISTS).group(1)


class BuildExt(build_ext):
    """Compiles C++ sources as C++17 and all sources in parallel."""

    def build_extensions(self):
        compiler = self.compiler
        compile_one = compiler._compile

        def _compile(obj, src, ext, cc_args, extra_postargs, pp_opts):
            extra = list(extra_postargs)
            if src.endswith(".cpp"):
                extra += ["-std=c++17", "-fvisibility-inlines-hidden"]
            compile_one(obj, src, ext, cc_args, extra, pp_opts)

        def compile_all(sources, output_dir=None, macros=None, include_dirs=None, debug=0, extra_preargs=None,
                        extra_postargs=None, depends=None):
            macros, objects, extra_postargs, pp_opts, build = compiler._setup_compile(
                output_dir, macros, include_dirs, sources, depends, extra_postargs)
            cc_args = compiler._get_cc_args(pp_opts, debug, extra_preargs)
            jobs = int(os.environ.get("KORIVA_BUILD_JOBS", min(8, os.cpu_count() or 1)))
            with ThreadPoolExecutor(max_workers=jobs) as pool:
                for f in [pool.submit(_compile, obj, *build[obj], cc_args, extra_postargs, pp_opts)
                          for obj in objects if obj in build]:
                    f.result()
            return objects

        compiler.compile = compile_all
        super().build_extensions()


VERSION = library_version()
SOURCES = library_sources()
extension = Extension(
    "koriva._koriva",
    sources=["src/_koriva.c"] + SOURCES,
    depends=library_headers(SOURCES),
    include_dirs=[os.path.relpath(ROOT, HERE), os.path.relpath(os.path.join(ROOT, "include"), HERE)],
    define_macros=[("TVR_BUILDING_LIBRARY", None), ("TVR_KORIVA_VERSION", '"%s"' % VERSION)],
    extra_compile_args=["-fvisibility=hidden", "-g0", "-pthread"],
    extra_link_args=["-pthread", "-Wl,--exclude-libs,ALL", "-Wl,--version-script=src/_koriva.map"],
    language="c++",
)

setup(
    version=VERSION,
    packages=["koriva"],
    package_data={"koriva": ["py.typed", "*.pyi"]},
    ext_modules=[extension],
    cmdclass={"build_ext": BuildExt},
)
