"""The package's build: its version is the library's, and outside a source
tree it refuses, saying why."""
import os
import shutil
import subprocess
import sys

import koriva
from conftest import ROOT


def setup_py(directory, *args):
    return subprocess.run([sys.executable, os.path.join(directory, "setup.py"), *args], cwd=directory,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def test_the_package_version_is_the_librarys():
    done = setup_py(os.path.join(ROOT, "python"), "--version")
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip().splitlines()[-1] == koriva.__version__


def test_out_of_the_source_tree_the_build_refuses_clearly(tmp_path):
    copy = tmp_path / "python"
    shutil.copytree(os.path.join(ROOT, "python"), copy, ignore=shutil.ignore_patterns("build", "*.egg-info"))
    done = setup_py(str(copy), "--version")
    assert done.returncode != 0
    assert "the tvr_koriva sources are not in %s" % tmp_path in done.stderr
