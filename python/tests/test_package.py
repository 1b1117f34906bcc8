"""Tests of the package around the extension: the names it gives, the type
stub that describes the extension, and what importing it loads."""
import ast
import os
import subprocess
import sys
import unittest

import curvehash
import curvehash._curvehash as extension


def stub_declarations():
    """The stub's public top-level names, and the public members of each of
    its public classes."""
    path = os.path.join(os.path.dirname(extension.__file__), "_curvehash.pyi")
    with open(path, encoding="utf-8") as stub:
        tree = ast.parse(stub.read())
    names, members = set(), {}
    for node in tree.body:
        name = node.target.id if isinstance(node, ast.AnnAssign) else getattr(node, "name", None)
        if name is None or (name.startswith("_") and not name.startswith("__")):
            continue
        names.add(name)
        if isinstance(node, ast.ClassDef):
            members[name] = {n.name for n in node.body if isinstance(n, ast.FunctionDef) and not n.name.startswith("_")}
    return names, members


def public(obj):
    return {n for n in dir(obj) if not n.startswith("_")}


class Package(unittest.TestCase):
    def test_the_extension_is_inside_the_package(self):
        folder = os.path.dirname(curvehash.__file__)
        self.assertEqual(os.path.dirname(extension.__file__), folder)
        self.assertTrue(os.path.exists(os.path.join(folder, "py.typed")))
        self.assertEqual(public(extension) - set(curvehash.__all__), set())
        for name in curvehash.__all__:
            with self.subTest(name=name):
                self.assertTrue(hasattr(curvehash, name))

    def test_the_stub_declares_what_the_extension_has(self):
        names, members = stub_declarations()
        self.assertEqual(names, public(extension) | {"__version__"})
        for cls, declared in members.items():
            with self.subTest(cls=cls):
                actual = public(getattr(extension, cls))
                self.assertLessEqual(declared, actual)
                if cls != "PartialInfo":  # a struct sequence has tuple's own members too
                    self.assertEqual(declared, actual)

    def test_import_loads_no_optional_package(self):
        # curvehash.dask needs Dask; importing curvehash must not.
        probe = "import sys, curvehash; print(sorted(m for m in ('dask', 'distributed', 'fsspec') if m in sys.modules))"
        env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
        loaded = subprocess.run([sys.executable, "-c", probe], capture_output=True, text=True, env=env, check=True)
        self.assertEqual(loaded.stdout.strip(), "[]")


if __name__ == "__main__":
    unittest.main()
