/* curvehash_mpi_sum: the curve hash of one file, computed by every rank of
 * an MPI job at once.
 *
 *   mpirun -n RANKS curvehash_mpi_sum [-a BITS] FILE...
 *
 * Rank 0 prints the line curvehashsum prints for each FILE ("<hex digest>
 * FILE"), one file after the other. Every rank opens each FILE itself (on
 * shared storage when the ranks run on several machines) and hashes one
 * contiguous range of its whole blocks into a curvehash_partial. MPI_Reduce merges the partials at rank 0 under
 * a commutative MPI_Op over an MPI_Type_contiguous of
 * CURVEHASH_PARTIAL_BYTES bytes; rank 0 then resumes the merged partial,
 * hashes the tail (the bytes after the last whole block, fewer than one
 * block) and prints the digest.
 *
 * Failures never give a digest. A rank that cannot hash its range (the
 * file is missing or unreadable there, it has another size there, it
 * changed while it was read) reports it on standard error and contributes
 * a failed element instead of its partial. A failed element is a partial
 * whose format tag reads "FAIL" instead of "CHP1": curvehash_partial_merge
 * refuses it, so whenever a merge inside the reduction fails (a failed
 * element, or ranks asked for different digest lengths) the operation
 * marks its result failed too, and a failed element stays failed whatever
 * it is merged with. Rank 0 refuses a failed result, and a merged result
 * whose block count is not the file's, prints no digest for that file and
 * goes on with the next.
 *
 * Exit status: 0 when every digest was printed, 1 when one was refused (on
 * rank 0) or one of this rank's ranges failed, 2 for a usage error (also
 * when the ranks were given different numbers of files).
 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <mpi.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <curvehash.h>

#define PROGRAM "curvehash_mpi_sum"
/* Reads of this many bytes feed the hash; a range of any length needs no
 * more memory than one of them. */
#define READ_BYTES (8u << 20)

static const char failed_tag[4] = {'F', 'A', 'I', 'L'};

static unsigned block_bytes_of(unsigned bits) {
    return bits == 384 ? 24 : bits == 512 ? 32 : 16;
}

/* Turn an element into a failed one: a partial that no merge or resume
 * accepts. */
static void mark_failed(curvehash_partial *element) {
    memset(element->bytes, 0, sizeof element->bytes);
    memcpy(element->bytes, failed_tag, sizeof failed_tag);
}

/* The reduction's operation: inout[i] <- in[i] merged with inout[i]. The
 * merge is commutative and associative, and so is failure: a failed
 * element absorbs everything it meets. */
static void merge_elements(void *in, void *inout, int *count, MPI_Datatype *type) {
    const curvehash_partial *from = in;
    curvehash_partial *into = inout;
    (void)type;
    for (int i = 0; i < *count; ++i) {
        if (curvehash_partial_merge(&into[i], &from[i]) != CURVEHASH_OK) mark_failed(&into[i]);
    }
}

struct options {
    unsigned bits;
    char **files; /* the names, in order */
    int file_count;
};

/* 0, or 2 after a message (on rank 0 only) for a usage error. */
static int parse_options(int argc, char **argv, int rank, struct options *options) {
    int i;
    options->bits = 256;
    options->files = NULL;
    options->file_count = 0;
    for (i = 1; i < argc; ++i) {
        const char *value;
        if (strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
        if (argv[i][0] != '-' || argv[i][1] == '\0') break;
        if (strcmp(argv[i], "-a") == 0) {
            if (i + 1 == argc) {
                if (rank == 0) fprintf(stderr, PROGRAM ": option '-a' needs a digest length\n");
                return 2;
            }
            value = argv[++i];
        } else if (strncmp(argv[i], "-a", 2) == 0 && argv[i][2] != '\0') {
            value = argv[i] + 2;
        } else if (strncmp(argv[i], "--bits=", 7) == 0) {
            value = argv[i] + 7;
        } else {
            if (rank == 0) fprintf(stderr, PROGRAM ": unknown option '%s'\n", argv[i]);
            return 2;
        }
        if (strcmp(value, "224") != 0 && strcmp(value, "256") != 0 && strcmp(value, "384") != 0 &&
            strcmp(value, "512") != 0) {
            if (rank == 0)
                fprintf(stderr, PROGRAM ": invalid digest length: '%s' (choose 224, 256, 384 or 512)\n", value);
            return 2;
        }
        options->bits = (unsigned)atoi(value);
    }
    options->files = argv + i;
    options->file_count = argc - i;
    if (options->file_count == 0) {
        if (rank == 0) fprintf(stderr, "Usage: mpirun -n RANKS " PROGRAM " [-a BITS] FILE...\n");
        return 2;
    }
    return 0;
}

/* Read exactly `count` bytes at `offset`: 0, or -1 with errno (0 for a
 * file that ended early). */
static int read_at(int fd, unsigned char *buffer, size_t count, uint64_t offset) {
    while (count > 0) {
        const ssize_t got = pread(fd, buffer, count, (off_t)offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = 0;
            return -1;
        }
        buffer += got;
        count -= (size_t)got;
        offset += (uint64_t)got;
    }
    return 0;
}

static int same_file_state(const struct stat *a, const struct stat *b) {
    return a->st_size == b->st_size && a->st_mtim.tv_sec == b->st_mtim.tv_sec &&
           a->st_mtim.tv_nsec == b->st_mtim.tv_nsec && a->st_ino == b->st_ino;
}

static void report(int rank, const char *file, const char *what) {
    fprintf(stderr, PROGRAM ": rank %d: %s: %s\n", rank, file, what);
}

/* Hash blocks [first, end) of the open file into *partial: 0, or -1 after
 * a message. */
static int hash_range(int fd, unsigned bits, const char *file, int rank, uint64_t first, uint64_t end,
                      curvehash_partial *partial) {
    const uint64_t block = block_bytes_of(bits);
    uint64_t offset = first * block;
    const uint64_t stop = end * block;
    unsigned char *buffer = malloc(READ_BYTES);
    curvehash_state *state = malloc(sizeof *state);
    int result = -1;
    if (buffer == NULL || state == NULL) {
        report(rank, file, "out of memory");
        goto done;
    }
    if (curvehash_partial_init(state, bits, first) != CURVEHASH_OK) {
        report(rank, file, "the range could not be started");
        goto done;
    }
    while (offset < stop) {
        const size_t count = stop - offset < READ_BYTES ? (size_t)(stop - offset) : READ_BYTES;
        if (read_at(fd, buffer, count, offset) != 0) {
            report(rank, file, errno != 0 ? strerror(errno) : "the file ended early");
            goto done;
        }
        if (curvehash_update(state, buffer, count) != CURVEHASH_OK) {
            report(rank, file, "a block could not be absorbed");
            goto done;
        }
        offset += count;
    }
    if (curvehash_partial_final(state, partial) != CURVEHASH_OK) {
        report(rank, file, "the range could not be finished");
        goto done;
    }
    result = 0;
done:
    free(state);
    free(buffer);
    return result;
}

/* Print the digest line as curvehashsum does: a name holding a backslash,
 * a newline or a carriage return is written escaped, on a line that begins
 * with a backslash. */
static void print_line(const unsigned char *digest, unsigned bytes, const char *name) {
    const int escaped = strpbrk(name, "\\\n\r") != NULL;
    if (escaped) putchar('\\');
    for (unsigned i = 0; i < bytes; ++i) printf("%02x", digest[i]);
    fputs("  ", stdout);
    for (const char *c = name; *c != '\0'; ++c) {
        if (*c == '\\') fputs("\\\\", stdout);
        else if (*c == '\n') fputs("\\n", stdout);
        else if (*c == '\r') fputs("\\r", stdout);
        else putchar(*c);
    }
    putchar('\n');
    fflush(stdout);
}

/* On rank 0: check the merged partial, resume it, hash the tail and print
 * the line. 0, or 1 after a message. */
static int finish(int fd, unsigned bits, const char *file, const curvehash_partial *merged, uint64_t size) {
    const uint64_t block = block_bytes_of(bits);
    const uint64_t blocks = size / block;
    const size_t tail_bytes = (size_t)(size % block);
    unsigned char tail[32], digest[CURVEHASH_MAX_DIGEST_BYTES];
    unsigned merged_bits;
    uint64_t merged_blocks[2];
    curvehash_state *state;
    int result = 1;
    if (curvehash_partial_info(merged, &merged_bits, merged_blocks) != CURVEHASH_OK) {
        fprintf(stderr, PROGRAM ": %s: a range failed or the partials could not be merged; no digest\n", file);
        return 1;
    }
    if (merged_bits != bits || merged_blocks[0] != blocks || merged_blocks[1] != 0) {
        fprintf(stderr, PROGRAM ": %s: the merged ranges do not hold the file's %llu blocks; no digest\n", file,
                (unsigned long long)blocks);
        return 1;
    }
    if (read_at(fd, tail, tail_bytes, blocks * block) != 0) {
        report(0, file, errno != 0 ? strerror(errno) : "the file ended early");
        return 1;
    }
    state = malloc(sizeof *state);
    if (state == NULL) {
        report(0, file, "out of memory");
        return 1;
    }
    if (curvehash_resume(state, merged) != CURVEHASH_OK || curvehash_update(state, tail, tail_bytes) != CURVEHASH_OK ||
        curvehash_final(state, digest) != CURVEHASH_OK) {
        fprintf(stderr, PROGRAM ": %s: the merged partial was refused; no digest\n", file);
    } else {
        print_line(digest, bits / 8, file);
        result = 0;
    }
    free(state);
    return result;
}

/* One file on every rank; each rank names it in its own arguments. 0, or
 * 1 when this rank's range failed (or, on rank 0, the digest was refused). */
static int sum_file(unsigned bits, const char *file, int rank, int ranks, MPI_Datatype element, MPI_Op merge) {
    /* Rank 0's view of the file, sent to every rank: its size, and whether
     * rank 0 could open it at all. */
    uint64_t plan[2] = {0, 0};
    struct stat before, after;
    curvehash_partial mine, merged;
    int status = 0;
    const int fd = open(file, O_RDONLY);
    if (fd < 0 || fstat(fd, &before) != 0) {
        report(rank, file, strerror(errno));
        status = 1;
    } else if (!S_ISREG(before.st_mode)) {
        report(rank, file, "not a regular file");
        status = 1;
    }
    if (rank == 0 && status == 0) {
        plan[0] = (uint64_t)before.st_size;
        plan[1] = 1;
    }
    MPI_Bcast(plan, 2, MPI_UINT64_T, 0, MPI_COMM_WORLD);

    if (status == 0 && plan[1] == 1 && (uint64_t)before.st_size != plan[0]) {
        report(rank, file, "its size here differs from rank 0's");
        status = 1;
    }
    if (status == 0 && plan[1] == 1) {
        /* Rank r takes the r-th of `ranks` nearly equal runs of whole blocks. */
        const uint64_t blocks = plan[0] / block_bytes_of(bits);
        const uint64_t share = blocks / (uint64_t)ranks, extra = blocks % (uint64_t)ranks;
        const uint64_t r = (uint64_t)rank;
        const uint64_t first = share * r + (r < extra ? r : extra);
        const uint64_t end = first + share + (r < extra ? 1 : 0);
        if (hash_range(fd, bits, file, rank, first, end, &mine) != 0) {
            status = 1;
        } else if (fstat(fd, &after) != 0 || !same_file_state(&before, &after)) {
            report(rank, file, "the file changed while it was read");
            status = 1;
        }
    }
    if (status != 0 || plan[1] != 1) mark_failed(&mine);

    MPI_Reduce(&mine, &merged, 1, element, merge, 0, MPI_COMM_WORLD);
    if (rank == 0 && status == 0) status = finish(fd, bits, file, &merged, plan[0]);
    if (fd >= 0) close(fd);
    return status;
}

int main(int argc, char **argv) {
    int rank, ranks, status;
    struct options options;
    MPI_Datatype element;
    MPI_Op merge;

    MPI_Init(&argc, &argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    status = parse_options(argc, argv, rank, &options);
    {
        /* Every rank must go through the same number of files, so that the
         * collective calls pair up even where a file fails; a usage error
         * on any rank stops them all. */
        int agreement[3] = {status, options.file_count, -options.file_count};
        MPI_Allreduce(MPI_IN_PLACE, agreement, 3, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
        if (rank == 0 && status == 0 && agreement[0] != 0)
            fprintf(stderr, PROGRAM ": the arguments of another rank are not valid\n");
        else if (rank == 0 && status == 0 && agreement[1] != -agreement[2])
            fprintf(stderr, PROGRAM ": the ranks were given different numbers of files\n");
        if (agreement[0] != 0 || agreement[1] != -agreement[2]) {
            MPI_Finalize();
            return 2;
        }
    }
    MPI_Type_contiguous(CURVEHASH_PARTIAL_BYTES, MPI_BYTE, &element);
    MPI_Type_commit(&element);
    MPI_Op_create(merge_elements, 1, &merge);
    for (int i = 0; i < options.file_count; ++i) {
        if (sum_file(options.bits, options.files[i], rank, ranks, element, merge) != 0) status = 1;
    }
    MPI_Op_free(&merge);
    MPI_Type_free(&element);
    MPI_Finalize();
    return status;
}
