/* Reading a range of a file for the Python module, without the GIL: the
 * bytes go to a consumer callback in chunks, and with `overlap` a second
 * thread reads the next chunk while the consumer works on the current one.
 *
 * The range starts at `offset` (read with pread, the descriptor's position
 * untouched) or, for offset < 0, at the descriptor's position (read with
 * read, which moves it, so pipes work too). It ends after `length` bytes or
 * at the end of the file, whichever comes first.
 */
#ifndef CURVEHASH_PYTHON_FILE_READER_H
#define CURVEHASH_PYTHON_FILE_READER_H

#include <stddef.h>
#include <stdint.h>

/* Takes `count` bytes (never 0); returns 0 to go on, anything else stops
 * the reading and is handed back by read_file_range. */
typedef int (*chunk_consumer)(void *context, const unsigned char *bytes, size_t count);

typedef struct {
    int fd;
    int64_t offset;      /* < 0: from the descriptor's position */
    uint64_t length;     /* UINT64_MAX: to the end of the file */
    size_t chunk_bytes;  /* the size of each read buffer */
    int overlap;         /* read on a second thread */
} file_range;

typedef struct {
    uint64_t bytes;      /* the bytes handed to the consumer */
    int read_errno;      /* 0, or the errno of a failed read */
    int consumer_result; /* 0, or what the consumer returned to stop */
    int no_memory;       /* the buffers could not be allocated */
} file_range_outcome;

/* Runs with or without the GIL; calls nothing of Python's. */
file_range_outcome read_file_range(const file_range *range, chunk_consumer consume, void *context);

#endif
