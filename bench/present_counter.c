// Counts the presents of a desktop program for bench/desktop_cpu.py. Loaded
// with LD_PRELOAD, it hands every SDL present on to SDL and adds one to the
// 64-bit counter at the start of the file that MASK13_PRESENT_COUNTER names,
// which the script reads while the program runs. The programs themselves
// carry no counting.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* counter;

static void Open(void) {
  const char* path = getenv("MASK13_PRESENT_COUNTER");
  if (!path) return;
  const int fd = open(path, O_RDWR | O_CREAT, 0644);
  if (fd < 0) return;
  if (ftruncate(fd, sizeof(uint64_t)) == 0) {
    void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) counter = p;
  }
  close(fd);
}

static void Count(void) {
  static int opened;
  if (!opened) {
    opened = 1;
    Open();
  }
  if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

// Each wrapper calls the library's own function of the same name.
#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

void SDL_RenderPresent(void* renderer);
void SDL_RenderPresent(void* renderer) {
  static __typeof__(&SDL_RenderPresent) next;
  if (!next) next = NEXT(SDL_RenderPresent);
  Count();
  next(renderer);
}

int SDL_UpdateWindowSurface(void* window);
int SDL_UpdateWindowSurface(void* window) {
  static __typeof__(&SDL_UpdateWindowSurface) next;
  if (!next) next = NEXT(SDL_UpdateWindowSurface);
  Count();
  return next(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count);
int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static __typeof__(&SDL_UpdateWindowSurfaceRects) next;
  if (!next) next = NEXT(SDL_UpdateWindowSurfaceRects);
  Count();
  return next(window, rects, count);
}
