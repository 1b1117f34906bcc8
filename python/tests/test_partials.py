"""Tests of curvehash's partial states: ranges of one message hashed apart,
here and in other processes, merged in any order and resumed give the
digest that curvehash.new gives the whole message (itself checked against
published digests in test_curvehash)."""
import concurrent.futures
import os
import pickle
import random
import tempfile
import unittest

import curvehash

BLOCK_BYTES = {224: 16, 256: 16, 384: 24, 512: 32}


def pattern(count, seed=0):
    return bytes((seed + 11 * i + (i >> 6)) % 256 for i in range(count))


def range_result(bits, message, first_block, end_block, **options):
    block = BLOCK_BYTES[bits]
    return curvehash.partial(bits, first_block, message[first_block * block:end_block * block],
                             **options).result()


def hash_shard(path, bits, offset, length):
    """The partial of `length` bytes of the file at `path` from `offset`, a
    multiple of the block length: what each worker process does."""
    with open(path, "rb") as f:
        f.seek(offset)
        return curvehash.partial(bits, offset // BLOCK_BYTES[bits], f.read(length)).result()


class SplitThenMerge(unittest.TestCase):
    # Range boundaries in blocks; the tail is the rest of the message.
    SPLITS = [
        [0, 20],
        [0, 0, 20],
        [0, 7, 8, 19],
        [0, 0],
    ]

    def test_any_split_and_merge_order_gives_the_whole_digest(self):
        shuffled = random.Random(5)
        for bits, block in BLOCK_BYTES.items():
            message = pattern(20 * block + 5, seed=bits)
            expected = curvehash.new(bits, message).digest()
            for bounds in self.SPLITS:
                results = [range_result(bits, message, a, b) for a, b in zip(bounds, bounds[1:])]
                tail = message[bounds[-1] * block:]
                orders = [results, results[::-1], shuffled.sample(results, len(results))]
                for order in orders:
                    with self.subTest(bits=bits, bounds=bounds):
                        h = curvehash.resume(curvehash.merge_partials(order))
                        self.assertEqual(h.name, f"curvehash-{bits}")
                        h.update(tail)
                        self.assertEqual(h.digest(), expected)
                        self.assertEqual(curvehash.resume(curvehash.merge_partials(order), tail).digest(), expected)
                # Merged results merge again; an empty range changes nothing.
                empty = range_result(bits, message, 0, 0)
                nested = curvehash.merge_partials([curvehash.merge_partials(results[:1]),
                                                   curvehash.merge_partials(results[1:] + [empty])])
                self.assertEqual(curvehash.resume(nested, tail).digest(), expected)

    def test_a_partial_object(self):
        message = pattern(10 * 24)
        p = curvehash.partial(384, 0, message[:24])
        self.assertIsInstance(p, curvehash.Partial)
        self.assertEqual((p.name, p.digest_size, p.block_size), ("curvehash-384", 48, 24))
        first = p.result()
        self.assertEqual(len(first), curvehash.PARTIAL_SIZE)
        self.assertEqual(first[:4], b"CHP1")
        self.assertEqual(p.result(), first)  # result() does not consume the range
        c = p.copy()
        p.update(message[24:])
        self.assertEqual(c.result(), first)
        self.assertEqual(p.result(), range_result(384, message, 0, 10))
        self.assertEqual(curvehash.resume(p.result()).digest(), curvehash.new(384, message).digest())

    def test_threads_give_the_same_partial(self):
        message = pattern(60000, seed=3)  # 3750 blocks of 16 bytes
        one = range_result(256, message, 0, 3750)
        self.assertEqual(range_result(256, message, 0, 3750, threads=3), one)
        h = curvehash.resume(one, threads=2)
        h.update(b"tail")
        self.assertEqual(h.digest(), curvehash.new(256, message + b"tail").digest())

    def test_shards_of_a_file_in_a_process_pool(self):
        bits, shard = 384, 96 * 256  # 24 KiB: whole blocks at every digest length
        data = pattern(5 * shard + 1000, seed=7)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "large.bin")
            with open(path, "wb") as f:
                f.write(data)
            whole = 5 * shard
            with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
                futures = [pool.submit(hash_shard, path, bits, offset, shard) for offset in range(0, whole, shard)]
                results = [future.result() for future in concurrent.futures.as_completed(futures)]
            with open(path, "rb") as f:
                f.seek(whole)
                h = curvehash.resume(curvehash.merge_partials(results), f.read())
        self.assertEqual(h.digest(), curvehash.new(bits, data).digest())


def with_block_count(result, blocks):
    """A result whose block count field says `blocks`: its sum and checksum
    stay those of its own blocks, so it is well formed for any count the
    library accepts, though no message has it."""
    return result[:8] + blocks.to_bytes(16, "little") + result[24:]


class EngineHelpers(unittest.TestCase):
    def test_block_size(self):
        for bits, block in BLOCK_BYTES.items():
            with self.subTest(bits=bits):
                self.assertEqual(curvehash.block_size(bits), block)
                self.assertEqual(curvehash.block_size(bits), curvehash.new(bits).block_size)
        for bits, error in [(255, ValueError), ("256", TypeError)]:
            with self.assertRaises(error):
                curvehash.block_size(bits)

    def test_a_range_given_by_its_byte_offset(self):
        message = pattern(40 * 24, seed=1)
        for bits, block in BLOCK_BYTES.items():
            for first in [0, 3, 5]:
                with self.subTest(bits=bits, first=first):
                    by_offset = curvehash.partial(bits, data=message[first * block:], offset=first * block)
                    self.assertEqual(by_offset.first_block, first)
                    end = first + (len(message) - first * block) // block
                    self.assertEqual(by_offset.result(), range_result(bits, message, first, end))
        for offset in [1, 8, 23, 25, 24 * 2 ** 64, -24]:
            with self.subTest(offset=offset):
                with self.assertRaises(ValueError):
                    curvehash.partial(384, offset=offset)
        for args, kwargs in [((256, 0), {"offset": 0}), ((256,), {}), ((256,), {"offset": "16"})]:
            with self.subTest(args=args, kwargs=kwargs):
                with self.assertRaises(TypeError):
                    curvehash.partial(*args, **kwargs)
        last = curvehash.partial(256, offset=16 * (2 ** 64 - 1))
        self.assertEqual(last.first_block, 2 ** 64 - 1)

    def test_no_partials_merge_into_the_neutral_partial(self):
        for bits, block in BLOCK_BYTES.items():
            with self.subTest(bits=bits):
                neutral = curvehash.neutral_partial(bits)
                self.assertEqual(curvehash.merge_partials([], bits=bits), neutral)
                self.assertEqual(curvehash.merge_partials(iter(()), bits=bits), neutral)
                self.assertEqual(neutral, curvehash.partial(bits, 7).result())  # an empty range
                self.assertEqual(tuple(curvehash.partial_info(neutral)), (bits, 0))
                self.assertEqual(curvehash.resume(neutral, b"abc").digest(), curvehash.new(bits, b"abc").digest())
                result = range_result(bits, pattern(3 * block), 0, 3)
                self.assertEqual(curvehash.merge_partials([neutral, result, neutral], bits=bits), result)
        with self.assertRaisesRegex(ValueError, "bits="):
            curvehash.merge_partials([])
        with self.assertRaisesRegex(ValueError, "of 224 bits among partials of 256"):
            curvehash.merge_partials([curvehash.neutral_partial(224)], bits=256)
        with self.assertRaises(ValueError):
            curvehash.neutral_partial(100)

    def test_partial_info_reads_the_digest_length_and_the_block_count(self):
        message = pattern(50 * 48)
        for bits, block in BLOCK_BYTES.items():
            with self.subTest(bits=bits):
                parts = [range_result(bits, message, 0, 7), range_result(bits, message, 7, 50 * 48 // block)]
                infos = [curvehash.partial_info(p) for p in parts]
                self.assertEqual([(i.bits, i.blocks) for i in infos], [(bits, 7), (bits, 50 * 48 // block - 7)])
                merged = curvehash.partial_info(curvehash.merge_partials(parts))
                self.assertEqual(merged.blocks * curvehash.block_size(merged.bits), len(message))
                self.assertIsInstance(merged, curvehash.PartialInfo)
        good = range_result(256, message, 0, 1)
        self.assertEqual(curvehash.partial_info(with_block_count(good, 2 ** 40 + 1)).blocks, 2 ** 40 + 1)
        for bad, error in [(good[:-1], ValueError), (bytes(200), ValueError), ("text", TypeError),
                           (good[:128] + bytes([good[128] ^ 1]) + good[129:], ValueError)]:
            with self.subTest(bad=bad[:8]):
                with self.assertRaises(error):
                    curvehash.partial_info(bad)

    def test_a_lone_partial_is_checked_on_its_own(self):
        # The largest block count the library accepts: merging such a
        # partial with itself overflows, yet alone it is valid.
        good = range_result(256, pattern(16), 0, 1)
        low, high = 1, 2 ** 128
        while high - low > 1:
            middle = (low + high) // 2
            try:
                curvehash.partial_info(with_block_count(good, middle))
                low = middle
            except ValueError:
                high = middle
        largest = with_block_count(good, low)
        self.assertGreater(low, 2 ** 32)
        self.assertEqual(curvehash.merge_partials([largest]), largest)
        self.assertEqual(curvehash.merge_partials([largest], bits=256), largest)
        with self.assertRaises(ValueError):
            curvehash.merge_partials([largest, largest])
        with self.assertRaises(ValueError):
            curvehash.merge_partials([with_block_count(good, low + 1)])


class PickledRanges(unittest.TestCase):
    def test_a_pickled_range_goes_on_where_it_stopped(self):
        message = pattern(20 * 48, seed=8)  # whole blocks at every length
        for bits, block in BLOCK_BYTES.items():
            expected = curvehash.partial(bits, 4, message).result()
            for cut in [0, 1, block, block + 3, 3 * block]:
                with self.subTest(bits=bits, cut=cut):
                    p = curvehash.partial(bits, 4, message[:cut])
                    again = pickle.loads(pickle.dumps(p))
                    self.assertIsInstance(again, curvehash.Partial)
                    self.assertEqual(again.first_block, 4)
                    again.update(message[cut:])
                    self.assertEqual(again.result(), expected)


class Refusals(unittest.TestCase):
    def test_a_range_must_end_on_a_block_boundary(self):
        p = curvehash.partial(512, 3, pattern(33))
        with self.assertRaisesRegex(ValueError, "1 bytes into a block of 32"):
            p.result()
        p.update(pattern(31))  # now two whole blocks
        self.assertEqual(len(p.result()), curvehash.PARTIAL_SIZE)

    def test_bad_arguments(self):
        with self.assertRaises(ValueError):
            curvehash.partial(255, 0)
        for first_block in [-1, 2 ** 64]:
            with self.subTest(first_block=first_block):
                with self.assertRaises(ValueError):
                    curvehash.partial(256, first_block)
        with self.assertRaises(TypeError):
            curvehash.partial(256, "0")
        with self.assertRaises(TypeError):
            curvehash.partial(256, 0, "text")
        with self.assertRaises(TypeError):
            curvehash.partial(256)
        with self.assertRaises(ValueError):
            curvehash.partial(256, 0, threads=-1)
        with self.assertRaises(TypeError):
            curvehash.merge_partials(5)
        with self.assertRaises(TypeError):
            curvehash.merge_partials(["text"])
        with self.assertRaises(ValueError):
            curvehash.merge_partials([b"CHP1"])
        with self.assertRaises(ValueError):
            curvehash.resume(b"CHP1")
        with self.assertRaises(TypeError):
            curvehash.resume("text")

    def test_malformed_partials_and_mixed_lengths(self):
        message = pattern(64)
        good = range_result(256, message, 0, 4)
        damaged = bytearray(good)
        damaged[128] ^= 1  # y of the sum: off the curve
        other_length = range_result(224, message, 0, 4)
        for results in [[damaged], [good, damaged], [damaged, good], [good, other_length],
                        [bytes(curvehash.PARTIAL_SIZE)]]:
            with self.subTest(results=[bytes(r[:8]) for r in results]):
                with self.assertRaises(ValueError):
                    curvehash.merge_partials(results)
        for bad in [damaged, bytes(curvehash.PARTIAL_SIZE)]:
            with self.assertRaises(ValueError):
                curvehash.resume(bad)
        self.assertEqual(curvehash.merge_partials([memoryview(good)]), good)


if __name__ == "__main__":
    unittest.main()
