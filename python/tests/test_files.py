"""Tests of hashing files in C: update_file on hash and range objects,
file_partial and file_digest, against curvehash.new on the same bytes."""
import io
import os
import tempfile
import threading
import unittest

import curvehash


def pattern(count, seed=0):
    return bytes((seed + 13 * i + (i >> 9)) % 256 for i in range(count))


class FileFixture(unittest.TestCase):
    # Over four 1 MiB read buffers, so that the reads with threads=2 (2 MiB
    # buffers, filled beside the hashing) take turns, and not whole blocks.
    DATA = pattern((4 << 20) + 4 * 96 + 7, seed=3)

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.folder.name, "data.bin")
        with open(cls.path, "wb") as f:
            f.write(cls.DATA)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def digest_of(self, bits, data):
        return curvehash.new(bits, data, threads=4).digest()


class UpdateFile(FileFixture):
    def test_ranges_of_a_file(self):
        size = len(self.DATA)
        cases = [(None, None), (5, None), (100, 1000), (0, 0), (size, None), (size - 3, 3), (1, size - 2)]
        expected = {}
        with open(self.path, "rb") as f:
            for threads in [1, 2]:
                for offset, length in cases:
                    with self.subTest(threads=threads, offset=offset, length=length):
                        os.lseek(f.fileno(), 0, os.SEEK_SET)
                        h = curvehash.new(384, b"x", threads=threads)
                        start = offset or 0
                        end = size if length is None else start + length
                        self.assertEqual(h.update_file(f, offset, length), end - start)
                        if (start, end) not in expected:
                            expected[start, end] = self.digest_of(384, b"x" + self.DATA[start:end])
                        self.assertEqual(h.digest(), expected[start, end])
                        # A given offset reads with pread: the position stays.
                        self.assertEqual(os.lseek(f.fileno(), 0, os.SEEK_CUR), size if offset is None else 0)

    def test_a_pipe_read_to_its_end_while_another_thread_writes(self):
        # The writer runs only while update_file waits for bytes without
        # the GIL.
        data = self.DATA[:300000]
        read_end, write_end = os.pipe()

        def write():
            with open(write_end, "wb") as w:
                for start in range(0, len(data), 65536):
                    w.write(data[start:start + 65536])
                    w.flush()

        writer = threading.Thread(target=write)
        writer.start()
        try:
            h = curvehash.new(256, threads=2)
            self.assertEqual(h.update_file(read_end), len(data))
        finally:
            writer.join()
            os.close(read_end)
        self.assertEqual(h.digest(), self.digest_of(256, data))

    def test_errors(self):
        h = curvehash.new(256)
        with open(self.path, "rb") as f:
            with self.assertRaisesRegex(EOFError, "after 10 of the 11 bytes"):
                h.update_file(f, len(self.DATA) - 10, 11)
            for offset, length, error in [(-1, None, ValueError), (2 ** 63, None, ValueError),
                                          (0, -1, ValueError), (0, 2 ** 64 - 1, ValueError),
                                          ("0", None, TypeError), (0, 1.0, TypeError)]:
                with self.subTest(offset=offset, length=length):
                    with self.assertRaises(error):
                        h.update_file(f, offset, length)
        for file, error in [(self.path, TypeError), (-1, ValueError)]:
            with self.subTest(file=file):
                with self.assertRaises(error):
                    h.update_file(file)
        folder = os.open(self.folder.name, os.O_RDONLY)
        try:
            with self.assertRaises(IsADirectoryError):
                h.update_file(folder)
        finally:
            os.close(folder)


class FilePartial(FileFixture):
    def test_ranges_merged_with_the_tail_give_the_whole_digest(self):
        size = len(self.DATA)
        for bits in [224, 512]:
            with self.subTest(bits=bits):
                shard = 96 * 8192  # 768 KiB
                whole = size - size % shard
                with open(self.path, "rb") as f:
                    parts = [curvehash.file_partial(bits, f if offset else self.path, offset, shard, threads=2)
                             for offset in range(0, whole, shard)]
                    f.seek(whole)
                    tail = f.read()
                merged = curvehash.merge_partials(parts[::-1], bits=bits)
                self.assertEqual(curvehash.resume(merged, tail).digest(), self.digest_of(bits, self.DATA))

    def test_refusals(self):
        size = len(self.DATA)
        for offset, length, error in [(16, 17, ValueError), (8, 16, ValueError),
                                      (size - size % 16, 16, EOFError)]:
            with self.subTest(offset=offset, length=length):
                with self.assertRaises(error):
                    curvehash.file_partial(256, self.path, offset, length)


class FileDigest(FileFixture):
    def test_from_the_position_to_the_end(self):
        for threads, skip in [(1, 5), (3, 0)]:
            with self.subTest(threads=threads, skip=skip):
                with open(self.path, "rb") as f:
                    f.read(skip)  # buffered: the descriptor is further on
                    h = curvehash.file_digest(f, 512, threads=threads)
                    self.assertEqual(f.tell(), len(self.DATA))
                self.assertIsInstance(h, curvehash.CurveHash)
                self.assertEqual(h.digest(), self.digest_of(512, self.DATA[skip:]))

    def test_file_objects_without_a_regular_file(self):
        data = self.DATA[:5000]
        stream = io.BytesIO(data)
        stream.read(7)
        self.assertEqual(curvehash.file_digest(stream).digest(), self.digest_of(256, data[7:]))
        read_end, write_end = os.pipe()
        with open(write_end, "wb") as w:
            w.write(data)
        with open(read_end, "rb") as r:
            self.assertEqual(curvehash.file_digest(r, 224).digest(), self.digest_of(224, data))
        self.assertEqual(curvehash.file_digest(io.BytesIO()).digest(), curvehash.new().digest())

    def test_refusals(self):
        with open(self.path, "r", encoding="latin-1") as text:
            with self.assertRaisesRegex(ValueError, "binary reading mode"):
                curvehash.file_digest(text)
        with open(os.path.join(self.folder.name, "out.bin"), "wb") as written:
            with self.assertRaises(ValueError):
                curvehash.file_digest(written)
        with self.assertRaises(ValueError):
            curvehash.file_digest(io.BytesIO(), 100)


if __name__ == "__main__":
    unittest.main()
