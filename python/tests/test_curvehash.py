"""Tests of the Python module curvehash, whichever one PYTHONPATH gives.

The digests are the published worked examples of the curve hash and the
OpenSSL composition's digests of a 2051-bit message, which the C++ and C
tests check as well.
"""
import array
import copy
import os
import pickle
import subprocess
import sys
import threading
import unittest

import curvehash

EMPTY = {
    224: "c86a6dba2030177d298a1104ef3d575466d6b3ddf306f94ebe96cfa4",
    256: "ac160817c86a6dba2030177d298a1104ef3d575466d6b3ddf306f94ebe96cfa4",
    384: "bd946b4998ebc6c45f55f4e575b1a5e167803f4995125bff881c27359351377b"
         "d323b7ce42d62c1c8173d465c554da34",
    512: "757ab7847f7a720fa639b6e8cba29eb135c2a9586dc8bc8b99cd5444aa69113d"
         "5112147ed12c1e7bb8c9fdedfc0ba560312c6e15e40b901a53881f3cdcfe4156",
}
ABC = {
    224: "1e77cba613e3ffc0559fbd9f05656cb194efada12e4e6838c4e8ec72",
    384: "1dfe0173491da4eb9dd6d07ad232bc8a53c4e3950a230ac99e4f8fd8292be921"
         "94b13942b8dae3e279d6b7255d6bc623",
}
COUNTING_21 = "1c56d9937fdff64cddeae4da97335c625f1b3e67316644af072732fb"  # 224 bits
# The bytes 00 ... 3F twice, in two updates.
TWICE_COUNTING_64 = {
    224: "7dceaa1266fccb5abecf749b0a047fabfa341d14b577e0e670731e64",
    384: "a4e0c656913cb803e5363c943b99cc78b704f6ed2f9bb54122c385191553c8f6"
         "940d42c352ab5e2dc428f22bca78f213",
}
CONSTRUCTORS = {
    224: curvehash.curvehash_224,
    256: curvehash.curvehash_256,
    384: curvehash.curvehash_384,
    512: curvehash.curvehash_512,
}
BLOCK_BYTES = {224: 16, 256: 16, 384: 24, 512: 32}


def pattern(count, seed=0):
    return bytes((seed + 7 * i + 3) % 256 for i in range(count))


class PublishedDigests(unittest.TestCase):
    def test_empty_message_at_every_length(self):
        for bits, expected in EMPTY.items():
            with self.subTest(bits=bits):
                self.assertEqual(curvehash.new(bits).hexdigest(), expected)
                self.assertEqual(CONSTRUCTORS[bits]().hexdigest(), expected)
                self.assertEqual(CONSTRUCTORS[bits](b"").digest(), bytes.fromhex(expected))

    def test_messages(self):
        for bits, expected in ABC.items():
            with self.subTest(bits=bits):
                self.assertEqual(curvehash.new(bits, b"abc").hexdigest(), expected)
                self.assertEqual(CONSTRUCTORS[bits](data=b"abc").hexdigest(), expected)
        self.assertEqual(curvehash.new(bits=224, data=bytes(range(21))).hexdigest(), COUNTING_21)
        for bits, expected in TWICE_COUNTING_64.items():
            with self.subTest(bits=bits):
                h = curvehash.new(bits)
                h.update(bytes(range(64)))
                h.update(bytes(range(64)))
                self.assertEqual(h.hexdigest(), expected)

    def test_default_is_256_bits(self):
        self.assertEqual(curvehash.new().hexdigest(), EMPTY[256])
        self.assertEqual(curvehash.new().name, "curvehash-256")


class HashObjects(unittest.TestCase):
    def test_attributes(self):
        for bits in CONSTRUCTORS:
            with self.subTest(bits=bits):
                h = curvehash.new(bits)
                self.assertEqual(h.name, f"curvehash-{bits}")
                self.assertEqual(h.digest_size, bits // 8)
                self.assertEqual(h.block_size, BLOCK_BYTES[bits])
                self.assertEqual(len(h.digest()), bits // 8)
                self.assertIsInstance(h, curvehash.CurveHash)

    def test_digest_does_not_consume_the_state(self):
        h = curvehash.curvehash_224(b"ab")
        first = h.digest()
        self.assertEqual(h.digest(), first)
        self.assertEqual(h.hexdigest(), first.hex())
        h.update(b"c")
        self.assertEqual(h.hexdigest(), ABC[224])

    def test_pieces_give_the_digest_of_the_whole(self):
        message = pattern(1000)
        for bits in CONSTRUCTORS:
            with self.subTest(bits=bits):
                h = curvehash.new(bits)
                for start, end in [(0, 1), (1, 17), (17, 40), (40, 41), (41, 1000)]:
                    h.update(message[start:end])
                self.assertEqual(h.digest(), curvehash.new(bits, message).digest())

    def test_copy_goes_on_independently(self):
        h = curvehash.curvehash_384(b"ab")
        c = h.copy()
        h.update(b"c")
        self.assertEqual(h.hexdigest(), ABC[384])
        self.assertEqual(c.name, "curvehash-384")
        self.assertEqual(c.digest(), curvehash.curvehash_384(b"ab").digest())
        c.update(b"c")
        self.assertEqual(c.hexdigest(), ABC[384])

    def test_any_buffer(self):
        for data in [bytearray(b"abc"), memoryview(b"abc"), memoryview(b"xabcx")[1:4],
                     array.array("B", b"abc")]:
            with self.subTest(type=type(data).__name__):
                self.assertEqual(curvehash.curvehash_224(data).hexdigest(), ABC[224])
                h = curvehash.curvehash_224()
                h.update(data)
                self.assertEqual(h.hexdigest(), ABC[224])

    def test_wrong_types_and_lengths(self):
        h = curvehash.new()
        for data in ["abc", 3, None, [1, 2]]:
            with self.subTest(data=data):
                with self.assertRaises(TypeError):
                    h.update(data)
        with self.assertRaises(TypeError):
            curvehash.new(256, "abc")
        with self.assertRaises(TypeError):
            curvehash.new("256")
        with self.assertRaises(BufferError):
            h.update(memoryview(b"abcdef")[::2])
        for bits in [0, 1, 160, 255, 257, 1024, -256, True, 2 ** 70]:
            with self.subTest(bits=bits):
                with self.assertRaises(ValueError):
                    curvehash.new(bits)
        self.assertEqual(h.hexdigest(), EMPTY[256])  # nothing reached the state

    def test_thread_counts_out_of_range_are_one_error(self):
        makers = [lambda t: curvehash.new(256, threads=t), lambda t: curvehash.curvehash_384(threads=t),
                  lambda t: curvehash.partial(256, 0, threads=t),
                  lambda t: curvehash.resume(curvehash.neutral_partial(224), threads=t)]
        for threads in [-1, -2 ** 63, 2 ** 32, 2 ** 63, 2 ** 64, 2 ** 100]:
            for make in makers:
                with self.subTest(threads=threads):
                    with self.assertRaisesRegex(ValueError, r"threads must be an int from 0 to 2\*\*32 - 1"):
                        make(threads)
        for threads in ["2", 2.0]:
            with self.subTest(threads=threads):
                with self.assertRaises(TypeError):
                    curvehash.new(256, threads=threads)
        for threads in [0, 2 ** 32 - 1]:
            with self.subTest(threads=threads):
                self.assertEqual(curvehash.new(224, b"abc", threads=threads).hexdigest(), ABC[224])

    def test_threads_give_the_same_digest(self):
        message = pattern(50000, seed=5)
        for bits in [224, 512]:
            with self.subTest(bits=bits):
                expected = curvehash.new(bits, message).digest()
                self.assertEqual(curvehash.new(bits, message, threads=4).digest(), expected)
                h = CONSTRUCTORS[bits](threads=3)
                h.update(message[:20001])
                h.update(message[20001:])
                self.assertEqual(h.copy().digest(), expected)


class Pickling(unittest.TestCase):
    # Cuts inside a block, on a boundary and past several blocks.
    CUTS = [0, 1, 15, 16, 17, 100]

    def test_a_pickled_hash_goes_on_where_it_stopped(self):
        message = pattern(300, seed=2)
        for bits in CONSTRUCTORS:
            expected = curvehash.new(bits, message).digest()
            for cut in self.CUTS:
                with self.subTest(bits=bits, cut=cut):
                    h = curvehash.new(bits, message[:cut], threads=3)
                    again = pickle.loads(pickle.dumps(h))
                    self.assertIsInstance(again, curvehash.CurveHash)
                    self.assertEqual((again.name, again.digest()), (h.name, h.digest()))
                    again.update(message[cut:])
                    self.assertEqual(again.digest(), expected)
                    self.assertEqual(copy.deepcopy(h).digest(), h.digest())

    def test_a_pickle_of_a_resumed_hash(self):
        message = pattern(200, seed=4)
        h = curvehash.resume(curvehash.partial(512, 0, message[:128]).result(), message[128:150])
        again = pickle.loads(pickle.dumps(h))
        again.update(message[150:])
        self.assertEqual(again.digest(), curvehash.new(512, message).digest())

    def test_damaged_pickles_are_refused(self):
        h = curvehash.new(256, pattern(40))
        restore, (kind, partial, tail, first_block, threads) = h.__reduce__()
        self.assertEqual(len(tail), 8)
        self.assertEqual(restore(kind, partial, tail, first_block, threads).digest(), h.digest())
        damaged = bytearray(partial)
        damaged[128] ^= 1
        for args, error in [((kind, bytes(damaged), tail, 0, 1), ValueError),
                            ((kind, partial, bytes(16), 0, 1), ValueError),  # a whole block as the tail
                            ((kind, partial, tail, 5, 1), ValueError),       # a hash starts at block 0
                            ((kind, partial, tail, -1, 1), ValueError),
                            ((int, partial, tail, 0, 1), TypeError)]:
            with self.subTest(args=args[0].__name__):
                with self.assertRaises(error):
                    restore(*args)


class Threads(unittest.TestCase):
    def test_one_object_shared_by_many_threads(self):
        # Identical chunks: the digest does not depend on the order in which
        # the threads get the state, only on every update arriving whole.
        chunk = pattern(4096, seed=9)
        workers, per_worker = 8, 3
        h = curvehash.curvehash_256()

        def feed():
            for _ in range(per_worker):
                h.update(chunk)
                h.hexdigest()

        threads = [threading.Thread(target=feed) for _ in range(workers)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(h.digest(), curvehash.curvehash_256(chunk * (workers * per_worker)).digest())

    def test_large_update_lets_other_threads_run(self):
        # While one thread hashes 4 MiB on one thread of the library (tens
        # of milliseconds even on the fastest field path), the main thread
        # keeps taking turns; with the GIL held through the update it could
        # not.
        message = pattern(1 << 22)
        ticks = [0]
        seen = {}
        done = threading.Event()

        def work():
            h = curvehash.curvehash_224(threads=1)
            before = ticks[0]
            h.update(message)
            seen["ticks"] = ticks[0] - before
            done.set()

        worker = threading.Thread(target=work)
        worker.start()
        while not done.wait(0.001):
            ticks[0] += 1
        worker.join()
        self.assertGreater(seen["ticks"], 3)


class FieldPathChoice(unittest.TestCase):
    """CURVEHASH_FIELD_PATH picks the field arithmetic; a name the library
    cannot follow makes the import fail instead of falling back."""

    def import_with(self, value):
        env = dict(os.environ, CURVEHASH_FIELD_PATH=value)
        code = "import curvehash; print(curvehash.curvehash_224(b'abc').hexdigest())"
        return subprocess.run([sys.executable, "-c", code], env=env,
                              capture_output=True, text=True, check=False)

    def test_unknown_path_fails_the_import(self):
        result = self.import_with("clmul1024")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("ImportError: CURVEHASH_FIELD_PATH=clmul1024: unknown field path",
                      result.stderr)

    def test_portable_path_gives_the_same_digest(self):
        result = self.import_with("portable")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), ABC[224])


if __name__ == "__main__":
    unittest.main()
