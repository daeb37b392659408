/* What a whole frame costs at the least on this machine at this minute: a
 * bare Xlib client copies a row it keeps in its cache into every row of a
 * shared-memory image of the picture's size and sends the image, 70 times a
 * second, as the game does during a fade. It scales nothing, so the game's
 * own present can be read against it from the same run.
 *
 *   frame_floor WIDTH HEIGHT XSERVER_PID [FRAMES] [GAP_MS]
 *
 * Prints the client's CPU a frame (median and mean) and the X server's CPU a
 * frame. GAP_MS 0 sends the frames back to back: the image then stays in
 * the caches, which it does not when the client sleeps between frames. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static long long thread_cpu_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static long long process_cpu_ns(int pid) {
    char path[64];
    long long ns = 0;
    snprintf(path, sizeof path, "/proc/%d/schedstat", pid);
    FILE *f = fopen(path, "r");
    if (!f || fscanf(f, "%lld", &ns) != 1) ns = 0;
    if (f) fclose(f);
    return ns;
}

static int compare(const void *a, const void *b) {
    long long x = *(const long long *)a, y = *(const long long *)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: frame_floor WIDTH HEIGHT XSERVER_PID [FRAMES] [GAP_MS]\n");
        return 2;
    }
    int w = atoi(argv[1]), h = atoi(argv[2]), server = atoi(argv[3]);
    int frames = argc > 4 ? atoi(argv[4]) : 300;
    int gap_ms = argc > 5 ? atoi(argv[5]) : 14;
    if (w <= 0 || h <= 0 || frames <= 0) return 2;
    Display *d = XOpenDisplay(NULL);
    if (!d || !XShmQueryExtension(d)) {
        fprintf(stderr, "frame_floor: no display with MIT-SHM\n");
        return 1;
    }
    int screen = DefaultScreen(d);
    Window window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, w, h, 0, 0, 0);
    XMapWindow(d, window);
    XSync(d, False);

    XShmSegmentInfo shm;
    XImage *image = XShmCreateImage(d, DefaultVisual(d, screen), DefaultDepth(d, screen), ZPixmap, NULL, &shm, w, h);
    shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * h, IPC_CREAT | 0600);
    shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(d, &shm);
    XSync(d, False);
    shmctl(shm.shmid, IPC_RMID, NULL);
    GC gc = XCreateGC(d, window, 0, NULL);

    uint32_t *row = malloc((size_t)w * 4);
    for (int x = 0; x < w; ++x) row[x] = (uint32_t)x * 2654435761u;
    long long *cost = malloc(sizeof *cost * frames), total = 0;
    long long server_before = process_cpu_ns(server);
    for (int f = 0; f < frames; ++f) {
        row[f % w] ^= (uint32_t)f;  // a new picture every frame
        long long start = thread_cpu_us();
        for (int y = 0; y < h; ++y) memcpy(image->data + (size_t)y * image->bytes_per_line, row, (size_t)w * 4);
        XShmPutImage(d, window, gc, image, 0, 0, 0, 0, w, h, False);
        XSync(d, False);  // the server has read the image before it is written again
        cost[f] = thread_cpu_us() - start;
        total += cost[f];
        if (gap_ms > 0) {
            struct timespec gap = {0, gap_ms * 1000000L};
            nanosleep(&gap, NULL);
        }
    }
    long long server_after = process_cpu_ns(server);
    qsort(cost, frames, sizeof *cost, compare);
    printf("%d x %d, %d ms between frames: the client %lld us a frame (mean %lld), the X server %lld us\n", w, h,
           gap_ms, cost[frames / 2], total / frames, (server_after - server_before) / 1000 / frames);
    XShmDetach(d, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(d);
    return 0;
}
