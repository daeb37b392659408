/* Time from a button press sent with XTest to the first pixels the game's
 * window changes (XDamage), over several presses at one place.
 *
 *   press_latency WINDOW X Y [PRESSES]    (window-relative pixel X, Y)
 *
 * Prints one line a press and the median, in milliseconds. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int compare(const void *a, const void *b) {
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

/* Drops the damage so far, waiting until none has come for quiet_ms. */
static void settle(Display *d, Damage damage, int event_base, double quiet_ms) {
    double last = now_ms();
    while (now_ms() - last < quiet_ms) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == event_base + XDamageNotify) last = now_ms();
        }
        XDamageSubtract(d, damage, None, None);
        XFlush(d);
        usleep(1000);
    }
}

int main(int argc, char **argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: press_latency WINDOW X Y [PRESSES]\n");
        return 2;
    }
    Window window = (Window)strtoul(argv[1], NULL, 0);
    int x = atoi(argv[2]), y = atoi(argv[3]), presses = argc > 4 ? atoi(argv[4]) : 9;
    Display *d = XOpenDisplay(NULL);
    int event_base, error_base, major, minor;
    if (!d || !XDamageQueryExtension(d, &event_base, &error_base) ||
        !XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "press_latency: no display with XDamage and XTest\n");
        return 1;
    }
    XDamageQueryExtension(d, &event_base, &error_base);
    Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
    XWarpPointer(d, None, window, 0, 0, 0, 0, x, y);
    XFlush(d);
    double *took = calloc((size_t)presses, sizeof *took);
    int n = 0;
    for (int i = 0; i < presses; ++i) {
        settle(d, damage, event_base, 400);
        /* Presses at every phase of the 70 Hz retrace, not in step with it. */
        usleep((useconds_t)(i * 14268 / presses));
        double sent = now_ms();
        XTestFakeButtonEvent(d, 1, True, 0);
        XFlush(d);
        double seen = -1;
        while (seen < 0 && now_ms() - sent < 1000) {
            while (XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == event_base + XDamageNotify && seen < 0) seen = now_ms();
            }
            if (seen < 0) usleep(100);
        }
        XTestFakeButtonEvent(d, 1, False, 0);
        XFlush(d);
        if (seen >= 0) {
            took[n++] = seen - sent;
            printf("  press %d: %.1f ms\n", i + 1, seen - sent);
        } else {
            printf("  press %d: no pixels changed within a second\n", i + 1);
        }
    }
    if (n) {
        qsort(took, (size_t)n, sizeof *took, compare);
        printf("  median %.1f ms over %d presses\n", took[n / 2], n);
    }
    XCloseDisplay(d);
    return n ? 0 : 1;
}
