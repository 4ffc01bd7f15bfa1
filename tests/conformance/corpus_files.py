"""The corpus's original documents, as the checks of the signed outputs find
them: by the document's name, the part of an output's file name before its
first dot."""
import os


def originals(directories):
    """Each original's path by its document name, over the corpus folders."""
    found = {}
    for directory in directories:
        for name in os.listdir(directory):
            if name.endswith(".xml"):
                found[name[:-4]] = os.path.join(directory, name)
    return found


def document_name(output_name):
    """The document that a signed output was made from."""
    return output_name.split(".")[0]
