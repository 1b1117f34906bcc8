/* Two buffers, one filled by the reader while the other is consumed: the
 * reader thread fills buffer i, marks it full and goes on with buffer 1 - i
 * once that one is empty again; the consumer takes the buffers in the same
 * order. Without overlap the calling thread reads and consumes in turn. */
#define _POSIX_C_SOURCE 200809L
#include "file_reader.h"

#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

typedef struct {
    const file_range *range;
    int64_t position;   /* the next pread offset */
    uint64_t remaining; /* bytes still wanted */
} source;

/* Fill `buffer` up to `capacity` bytes, fewer only at the end of the range.
 * The byte count, or -1 with errno set. */
static ptrdiff_t fill(source *from, unsigned char *buffer, size_t capacity) {
    size_t filled = 0;
    if ((uint64_t)capacity > from->remaining) capacity = (size_t)from->remaining;
    while (filled < capacity) {
        const ssize_t got = from->range->offset < 0
                                ? read(from->range->fd, buffer + filled, capacity - filled)
                                : pread(from->range->fd, buffer + filled, capacity - filled, (off_t)from->position);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) {
            from->remaining = 0;  /* the end of the file */
            break;
        }
        filled += (size_t)got;
        from->position += got;
        from->remaining -= (uint64_t)got;
    }
    return (ptrdiff_t)filled;
}

static file_range_outcome read_in_turn(source *from, unsigned char *buffer, chunk_consumer consume,
                                       void *context) {
    file_range_outcome outcome = {0, 0, 0, 0};
    while (from->remaining > 0) {
        const ptrdiff_t got = fill(from, buffer, from->range->chunk_bytes);
        if (got < 0) {
            outcome.read_errno = errno;
            break;
        }
        if (got == 0) break;
        outcome.consumer_result = consume(context, buffer, (size_t)got);
        if (outcome.consumer_result != 0) break;
        outcome.bytes += (uint64_t)got;
    }
    return outcome;
}

typedef struct {
    source *from;
    unsigned char *buffer[2];
    size_t count[2];
    int full[2];
    int finished;   /* the reader has marked its last buffer (or failed) */
    int read_errno;
    int stop;       /* the consumer wants no more */
    pthread_mutex_t mutex;
    pthread_cond_t changed;
} shared_buffers;

static void *reader_thread(void *argument) {
    shared_buffers *shared = argument;
    int i = 0;
    for (;;) {
        ptrdiff_t got;
        pthread_mutex_lock(&shared->mutex);
        while (shared->full[i] && !shared->stop) pthread_cond_wait(&shared->changed, &shared->mutex);
        const int stop = shared->stop;
        pthread_mutex_unlock(&shared->mutex);
        if (stop) break;
        got = shared->from->remaining > 0 ? fill(shared->from, shared->buffer[i], shared->from->range->chunk_bytes)
                                          : 0;
        pthread_mutex_lock(&shared->mutex);
        if (got < 0) {
            shared->read_errno = errno;
            shared->finished = 1;
        } else if (got == 0) {
            shared->finished = 1;
        } else {
            shared->count[i] = (size_t)got;
            shared->full[i] = 1;
        }
        const int finished = shared->finished;
        pthread_cond_broadcast(&shared->changed);
        pthread_mutex_unlock(&shared->mutex);
        if (finished) break;
        i = 1 - i;
    }
    return NULL;
}

static file_range_outcome read_overlapped(source *from, unsigned char *buffers, chunk_consumer consume,
                                          void *context) {
    file_range_outcome outcome = {0, 0, 0, 0};
    shared_buffers shared = {from, {buffers, buffers + from->range->chunk_bytes}, {0, 0}, {0, 0}, 0, 0, 0,
                             PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER};
    pthread_t reader;
    int i = 0;
    if (pthread_create(&reader, NULL, reader_thread, &shared) != 0) {
        return read_in_turn(from, buffers, consume, context);  /* no thread to spare: read in turn */
    }
    for (;;) {
        pthread_mutex_lock(&shared.mutex);
        while (!shared.full[i] && !shared.finished) pthread_cond_wait(&shared.changed, &shared.mutex);
        const int ready = shared.full[i];
        const size_t count = shared.count[i];
        pthread_mutex_unlock(&shared.mutex);
        if (!ready) break;  /* the buffers are filled in order, so this one was never to come */
        /* Buffer i is the consumer's until it is marked empty again. */
        outcome.consumer_result = consume(context, shared.buffer[i], count);
        pthread_mutex_lock(&shared.mutex);
        shared.full[i] = 0;
        if (outcome.consumer_result != 0) shared.stop = 1;
        pthread_cond_broadcast(&shared.changed);
        pthread_mutex_unlock(&shared.mutex);
        if (outcome.consumer_result != 0) break;
        outcome.bytes += count;
        i = 1 - i;
    }
    pthread_join(reader, NULL);
    outcome.read_errno = shared.read_errno;
    pthread_mutex_destroy(&shared.mutex);
    pthread_cond_destroy(&shared.changed);
    return outcome;
}

file_range_outcome read_file_range(const file_range *range, chunk_consumer consume, void *context) {
    source from = {range, range->offset, range->length};
    file_range_outcome outcome = {0, 0, 0, 0};
    unsigned char *buffers = malloc(range->overlap ? 2 * range->chunk_bytes : range->chunk_bytes);
    if (buffers == NULL) {
        outcome.no_memory = 1;
        return outcome;
    }
    outcome = range->overlap ? read_overlapped(&from, buffers, consume, context)
                             : read_in_turn(&from, buffers, consume, context);
    free(buffers);
    return outcome;
}
