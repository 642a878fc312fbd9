/*
 * _koriva: the C side of the koriva package, a thin layer over koriva.h.
 *
 * Texts cross this layer as raw units in bytes-like objects: UTF-16 code
 * units in host byte order for the UTF-16 formats, bytes for the others.
 * The pure-Python package (koriva/__init__.py) turns str into units and
 * back, checks names and options, and documents the interface.
 *
 * Every conversion runs without the GIL: the units are copied in (or held
 * through a buffer export) and the result is built in malloc'd memory, so
 * any number of threads convert at once.  One Stream object is used by one
 * thread at a time; a second thread gets RuntimeError instead of a race.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <stdlib.h>
#include <string.h>

#include "koriva.h"

/* Units per format name; 0 for an unknown name. */
static int unit_bytes(const char* format) {
  size_t count = 0;
  const koriva_format_info* formats = koriva_formats(&count);
  const char* name = koriva_format_name(format);
  if (name == NULL) return 0;
  for (size_t i = 0; i < count; ++i)
    if (strcmp(formats[i].name, name) == 0) return formats[i].unit_bytes;
  return 0;
}

/* Sets (key, value) pairs from a sequence on a stream; 0, or -1 with an exception. */
static int set_options(koriva_stream* stream, PyObject* options) {
  PyObject* seq = PySequence_Fast(options, "options must be a sequence of (key, value) pairs");
  if (seq == NULL) return -1;
  Py_ssize_t n = PySequence_Fast_GET_SIZE(seq);
  for (Py_ssize_t i = 0; i < n; ++i) {
    const char* key;
    const char* value;
    if (!PyArg_ParseTuple(PySequence_Fast_GET_ITEM(seq, i), "ss;an option is a (key, value) pair of str", &key,
                          &value)) {
      Py_DECREF(seq);
      return -1;
    }
    if (koriva_set(stream, key, value) != 0) {
      PyErr_Format(PyExc_ValueError, "the library refuses option %s=%s", key, value);
      Py_DECREF(seq);
      return -1;
    }
  }
  Py_DECREF(seq);
  return 0;
}

/* Raw output of one run of koriva_convert calls. */
typedef struct {
  char* data;
  size_t units; /* written */
  size_t room;  /* allocated, in units */
} out_buffer;

/*
 * Feeds all of `in` to the stream, growing `out` whenever it fills.  Runs
 * without the GIL: touches nothing of Python.  Returns a koriva_status;
 * *in_used receives the units taken (short of in_units only on an error).
 */
static int run_stream(koriva_stream* stream, const char* in, size_t in_units, int in_bytes, int last,
                      out_buffer* out, int out_bytes, size_t* in_used) {
  size_t taken = 0;
  for (;;) {
    if (out->room - out->units < 64 || out->data == NULL) {
      size_t room = out->room < 256 ? 256 : out->room * 2;
      if (room < in_units + 64) room = in_units + 64;
      char* grown = realloc(out->data, room * (size_t)out_bytes);
      if (grown == NULL) {
        *in_used = taken;
        return KORIVA_ENOMEMORY;
      }
      out->data = grown;
      out->room = room;
    }
    size_t used = 0, made = 0;
    int status = koriva_convert(stream, in + taken * (size_t)in_bytes, in_units - taken, last,
                                out->data + out->units * (size_t)out_bytes, out->room - out->units, &used, &made);
    taken += used;
    out->units += made;
    if (status != KORIVA_FULL) {
      *in_used = taken;
      return status;
    }
  }
}

/* Sets the Python exception for a failed status; returns NULL. */
static PyObject* status_error(int status, size_t in_used) {
  switch (status) {
    case KORIVA_EZERO:
      return PyErr_Format(PyExc_ValueError, "the text holds a zero unit at offset %zu", in_used);
    case KORIVA_ENOMEMORY:
      return PyErr_NoMemory();
    case KORIVA_ENOTREADY:
      return PyErr_Format(PyExc_RuntimeError, "the tvr_koriva library failed to initialise");
    default:
      return PyErr_Format(PyExc_RuntimeError, "koriva_convert failed (status %d)", status);
  }
}

/* Converts a buffer of whole units on a stream, GIL released; bytes or NULL. */
static PyObject* convert_buffer(koriva_stream* stream, Py_buffer* in, int in_bytes, int out_bytes, int last) {
  if (in->len % in_bytes != 0)
    return PyErr_Format(PyExc_ValueError, "a text of %d-byte units cannot be %zd bytes long", in_bytes, in->len);
  out_buffer out = {NULL, 0, 0};
  size_t in_used = 0;
  int status;
  Py_BEGIN_ALLOW_THREADS
  status = run_stream(stream, in->buf, (size_t)in->len / (size_t)in_bytes, in_bytes, last, &out, out_bytes, &in_used);
  Py_END_ALLOW_THREADS
  PyObject* result = status == KORIVA_OK
                         ? PyBytes_FromStringAndSize(out.data, (Py_ssize_t)(out.units * (size_t)out_bytes))
                         : status_error(status, in_used);
  free(out.data);
  return result;
}

/* Opens a stream with options, or NULL with an exception. */
static koriva_stream* open_stream(const char* from, const char* to, PyObject* options) {
  koriva_stream* stream = koriva_open(from, to);
  if (stream == NULL) {
    PyErr_Format(PyExc_ValueError, "cannot convert from %s to %s", from, to);
    return NULL;
  }
  if (options != NULL && set_options(stream, options) != 0) {
    koriva_close(stream);
    return NULL;
  }
  return stream;
}

PyDoc_STRVAR(convert_doc, "convert(from, to, options, units) -> bytes\n\nConverts a whole text given as raw units.");

static PyObject* py_convert(PyObject* self, PyObject* args) {
  (void)self;
  const char *from, *to;
  PyObject* options;
  Py_buffer in;
  if (!PyArg_ParseTuple(args, "ssOy*:convert", &from, &to, &options, &in)) return NULL;
  PyObject* result = NULL;
  koriva_stream* stream = open_stream(from, to, options);
  if (stream != NULL) {
    result = convert_buffer(stream, &in, unit_bytes(from), unit_bytes(to), 1);
    koriva_close(stream);
  }
  PyBuffer_Release(&in);
  return result;
}

/*
 * A zero-terminated copy of a text of the format's units, or NULL with an
 * exception (ValueError for a zero unit inside, which would end it early).
 */
static char* terminated_copy(Py_buffer* in, const char* format) {
  const int bytes = unit_bytes(format) == 2 ? 2 : 1;
  const size_t units = (size_t)in->len / (size_t)bytes;
  const unsigned char* p = in->buf;
  for (size_t i = 0; i < units; ++i) {
    if (p[i * bytes] == 0 && (bytes == 1 || p[i * bytes + 1] == 0)) {
      PyErr_Format(PyExc_ValueError, "the text holds a zero unit at offset %zu", i);
      return NULL;
    }
  }
  char* copy = PyMem_RawMalloc((size_t)in->len + 4);
  if (copy == NULL) {
    PyErr_NoMemory();
    return NULL;
  }
  memcpy(copy, in->buf, (size_t)in->len);
  memset(copy + in->len, 0, 4);
  return copy;
}

PyDoc_STRVAR(compare_doc,
             "compare(a, format_a, b, format_b) -> int\n\n-1, 0 or 1; -2 for a format that cannot be compared.");

static PyObject* py_compare(PyObject* self, PyObject* args) {
  (void)self;
  Py_buffer a, b;
  const char *fa, *fb;
  if (!PyArg_ParseTuple(args, "y*sy*s:compare", &a, &fa, &b, &fb)) return NULL;
  char* ca = terminated_copy(&a, fa);
  char* cb = ca ? terminated_copy(&b, fb) : NULL;
  PyBuffer_Release(&a);
  PyBuffer_Release(&b);
  if (cb == NULL) {
    PyMem_RawFree(ca);
    return NULL;
  }
  int r;
  Py_BEGIN_ALLOW_THREADS
  r = koriva_compare(ca, fa, cb, fb);
  Py_END_ALLOW_THREADS
  PyMem_RawFree(ca);
  PyMem_RawFree(cb);
  return PyLong_FromLong(r);
}

PyDoc_STRVAR(sort_key_doc,
             "sort_key(units, format) -> bytes\n\nThe text's sort key; empty for a format that cannot be compared.");

static PyObject* py_sort_key(PyObject* self, PyObject* args) {
  (void)self;
  Py_buffer in;
  const char* format;
  if (!PyArg_ParseTuple(args, "y*s:sort_key", &in, &format)) return NULL;
  char* text = terminated_copy(&in, format);
  PyBuffer_Release(&in);
  if (text == NULL) return NULL;
  /* A key takes a few bytes per unit: try a buffer of that size first. */
  unsigned char small[512];
  size_t room = sizeof small, length;
  unsigned char* key = small;
  Py_BEGIN_ALLOW_THREADS
  length = koriva_sort_key(text, format, small, room);
  if (length > room) {
    key = malloc(length);
    if (key != NULL) koriva_sort_key(text, format, key, length);
  }
  Py_END_ALLOW_THREADS
  PyMem_RawFree(text);
  if (key == NULL) return PyErr_NoMemory();
  PyObject* result = PyBytes_FromStringAndSize((const char*)key, (Py_ssize_t)length);
  if (key != small) free(key);
  return result;
}

/* A list of `count` rows made by row(i), or NULL with an exception. */
static PyObject* list_of(size_t count, PyObject* (*row)(size_t)) {
  PyObject* list = PyList_New((Py_ssize_t)count);
  for (size_t i = 0; list != NULL && i < count; ++i) {
    PyObject* item = row(i);
    if (item == NULL) Py_CLEAR(list);
    else PyList_SET_ITEM(list, (Py_ssize_t)i, item);
  }
  return list;
}

static PyObject* format_row(size_t i) {
  const koriva_format_info* f = koriva_formats(NULL) + i;
  return Py_BuildValue("(ssiNNNss)", f->name, f->aliases, f->unit_bytes, PyBool_FromLong(f->readable),
                       PyBool_FromLong(f->writable), PyBool_FromLong(f->comparable), f->text_form, f->description);
}

static PyObject* option_row(size_t i) {
  const koriva_option_info* o = koriva_options(NULL) + i;
  return Py_BuildValue("(sss)", o->key, o->values, o->description);
}

PyDoc_STRVAR(formats_doc,
             "formats() -> list of tuples\n\n(name, aliases, unit_bytes, readable, writable, comparable, text_form, "
             "description) per format.");

static PyObject* py_formats(PyObject* self, PyObject* unused) {
  (void)self;
  (void)unused;
  size_t count = 0;
  koriva_formats(&count);
  return list_of(count, format_row);
}

PyDoc_STRVAR(options_doc, "options() -> list of tuples\n\n(key, values, description) per option; values default first.");

static PyObject* py_options(PyObject* self, PyObject* unused) {
  (void)self;
  (void)unused;
  size_t count = 0;
  koriva_options(&count);
  return list_of(count, option_row);
}

PyDoc_STRVAR(format_name_doc, "format_name(name) -> str or None\n\nThe canonical name of a format name or alias.");

static PyObject* py_format_name(PyObject* self, PyObject* args) {
  (void)self;
  const char* name;
  if (!PyArg_ParseTuple(args, "s:format_name", &name)) return NULL;
  const char* canonical = koriva_format_name(name);
  if (canonical == NULL) Py_RETURN_NONE;
  return PyUnicode_FromString(canonical);
}

/* ---- Stream ---- */

typedef struct {
  PyObject_HEAD
  koriva_stream* stream;
  int in_bytes;
  int out_bytes;
  int busy; /* a thread is inside a conversion (checked and set under the GIL) */
} StreamObject;

static int stream_init(StreamObject* self, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"from_", "to", "options", NULL};
  const char *from, *to;
  PyObject* options = NULL;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "ss|O:Stream", names, &from, &to, &options)) return -1;
  koriva_stream* stream = open_stream(from, to, options);
  if (stream == NULL) return -1;
  koriva_close(self->stream);
  self->stream = stream;
  self->in_bytes = unit_bytes(from);
  self->out_bytes = unit_bytes(to);
  return 0;
}

static void stream_dealloc(StreamObject* self) {
  koriva_close(self->stream);
  Py_TYPE(self)->tp_free((PyObject*)self);
}

/* Claims the stream for this thread; 0, or -1 with an exception. */
static int stream_claim(StreamObject* self) {
  if (self->stream == NULL) {
    PyErr_SetString(PyExc_ValueError, "the stream is not open");
    return -1;
  }
  if (self->busy) {
    PyErr_SetString(PyExc_RuntimeError, "the stream is in use by another thread");
    return -1;
  }
  self->busy = 1;
  return 0;
}

PyDoc_STRVAR(stream_convert_doc,
             "convert(units, last=False) -> bytes\n\nConverts a piece of raw units; `last` ends the text.  On an "
             "error the stream is reset.");

static PyObject* stream_convert(StreamObject* self, PyObject* args, PyObject* kwargs) {
  static char* names[] = {"units", "last", NULL};
  Py_buffer in;
  int last = 0;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "y*|p:convert", names, &in, &last)) return NULL;
  if (stream_claim(self) != 0) {
    PyBuffer_Release(&in);
    return NULL;
  }
  PyObject* result = convert_buffer(self->stream, &in, self->in_bytes, self->out_bytes, last);
  if (result == NULL) koriva_reset(self->stream);
  self->busy = 0;
  PyBuffer_Release(&in);
  return result;
}

PyDoc_STRVAR(stream_reset_doc, "reset()\n\nForgets the text in progress and the loss count; options are kept.");

static PyObject* stream_reset(StreamObject* self, PyObject* unused) {
  (void)unused;
  if (stream_claim(self) != 0) return NULL;
  koriva_reset(self->stream);
  self->busy = 0;
  Py_RETURN_NONE;
}

PyDoc_STRVAR(stream_lost_doc,
             "lost() -> (count, first_offset, first_char)\n\nCharacters lost so far; offset and code point of the "
             "first, or None.");

static PyObject* stream_lost(StreamObject* self, PyObject* unused) {
  (void)unused;
  if (stream_claim(self) != 0) return NULL;
  uint64_t first_at = 0;
  uint32_t first_char = 0;
  size_t count = koriva_lost(self->stream, &first_at, &first_char);
  self->busy = 0;
  if (count == 0) return Py_BuildValue("(nOO)", (Py_ssize_t)0, Py_None, Py_None);
  return Py_BuildValue("(nKk)", (Py_ssize_t)count, (unsigned long long)first_at, (unsigned long)first_char);
}

static PyMethodDef stream_methods[] = {
    {"convert", (PyCFunction)(void (*)(void))stream_convert, METH_VARARGS | METH_KEYWORDS, stream_convert_doc},
    {"reset", (PyCFunction)stream_reset, METH_NOARGS, stream_reset_doc},
    {"lost", (PyCFunction)stream_lost, METH_NOARGS, stream_lost_doc},
    {NULL, NULL, 0, NULL},
};

static PyTypeObject StreamType = {
    PyVarObject_HEAD_INIT(NULL, 0).tp_name = "koriva._koriva.Stream",
    .tp_doc = PyDoc_STR("Stream(from_, to, options=()): a koriva_stream over raw units."),
    .tp_basicsize = sizeof(StreamObject),
    .tp_flags = Py_TPFLAGS_DEFAULT,
    .tp_new = PyType_GenericNew,
    .tp_init = (initproc)stream_init,
    .tp_dealloc = (destructor)stream_dealloc,
    .tp_methods = stream_methods,
};

static PyMethodDef module_methods[] = {
    {"convert", py_convert, METH_VARARGS, convert_doc},
    {"compare", py_compare, METH_VARARGS, compare_doc},
    {"sort_key", py_sort_key, METH_VARARGS, sort_key_doc},
    {"formats", py_formats, METH_NOARGS, formats_doc},
    {"options", py_options, METH_NOARGS, options_doc},
    {"format_name", py_format_name, METH_VARARGS, format_name_doc},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module = {
    PyModuleDef_HEAD_INIT, "koriva._koriva", "The tvr_koriva library's streaming interface (koriva.h) over raw units.",
    -1, module_methods, NULL, NULL, NULL, NULL,
};

PyMODINIT_FUNC PyInit__koriva(void) {
  if (PyType_Ready(&StreamType) < 0) return NULL;
  PyObject* m = PyModule_Create(&module);
  if (m == NULL) return NULL;
  Py_INCREF(&StreamType);
  if (PyModule_AddObject(m, "Stream", (PyObject*)&StreamType) < 0 ||
      PyModule_AddStringConstant(m, "version", koriva_version()) < 0) {
    Py_DECREF(&StreamType);
    Py_DECREF(m);
    return NULL;
  }
  return m;
}
