// Verifies signatures with Apache Santuario. Reads jobs from standard input,
// one a line: <id> TAB <file> TAB <keyvalue|x509|certificate> TAB <certificate PEM>;
// writes <id> TAB <pass|fail> TAB <why> for each. The last Signature of the
// file is the one verified.
import java.io.BufferedReader;
import java.io.File;
import java.io.FileInputStream;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.security.PublicKey;
import java.security.cert.CertificateFactory;
import javax.xml.XMLConstants;
import javax.xml.parsers.DocumentBuilderFactory;
import org.apache.xml.security.Init;
import org.apache.xml.security.keys.KeyInfo;
import org.apache.xml.security.keys.content.KeyValue;
import org.apache.xml.security.keys.content.keyvalues.ECKeyValue;
import org.apache.xml.security.signature.XMLSignature;
import org.apache.xml.security.utils.Constants;
import org.w3c.dom.Attr;
import org.apache.xml.security.utils.XMLUtils;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NamedNodeMap;
import org.w3c.dom.Node;
import org.w3c.dom.NodeList;

public final class Verify {
    public static void main(String[] args) throws Exception {
        Init.init();
        BufferedReader jobs = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        for (String line; (line = jobs.readLine()) != null; ) {
            String[] job = line.split("\t");
            String result;
            try {
                result = verify(job[1], job[2], job[3]) ? "pass\t" : "fail\tthe signature does not verify";
            } catch (Exception e) {
                result = "fail\t" + e.toString().replace('\n', ' ');
            }
            System.out.println(job[0] + "\t" + result);
        }
    }

    private static boolean verify(String file, String source, String certificate) throws Exception {
        DocumentBuilderFactory factory = DocumentBuilderFactory.newInstance();
        factory.setNamespaceAware(true);
        // The signer never reads an external subset; neither does the verifier.
        factory.setFeature("http://apache.org/xml/features/nonvalidating/load-external-dtd", false);
        Document document = factory.newDocumentBuilder().parse(new File(file));
        registerIds(document.getDocumentElement());
        NodeList signatures = document.getElementsByTagNameNS(Constants.SignatureSpecNS, "Signature");
        Element last = (Element) signatures.item(signatures.getLength() - 1);
        XMLSignature signature = new XMLSignature(last, new File(file).toURI().toString(), true);
        return signature.checkSignatureValue(key(signature.getKeyInfo(), source, certificate));
    }

    // An attribute without a namespace named Id, ID or id, and xml:id, are Ids
    // to the signer; the DTD's ID attributes the parser knows by itself.
    // Sign.java registers them the same way.
    static void registerIds(Element element) {
        NamedNodeMap attributes = element.getAttributes();
        for (int i = 0; i < attributes.getLength(); ++i) {
            Attr attribute = (Attr) attributes.item(i);
            String namespace = attribute.getNamespaceURI();
            String name = attribute.getLocalName();
            if (namespace == null && (name.equals("Id") || name.equals("ID") || name.equals("id")))
                element.setIdAttributeNS(null, name, true);
            else if (XMLConstants.XML_NS_URI.equals(namespace) && name.equals("id"))
                element.setIdAttributeNS(namespace, name, true);
        }
        for (Node child = element.getFirstChild(); child != null; child = child.getNextSibling())
            if (child instanceof Element)
                registerIds((Element) child);
    }

    private static PublicKey key(KeyInfo keyInfo, String source, String certificate) throws Exception {
        switch (source) {
            case "keyvalue":
                return keyValue(keyInfo.itemKeyValue(0));
            case "x509":
                return keyInfo.itemX509Data(0).itemCertificate(0).getX509Certificate().getPublicKey();
            case "certificate":
                try (InputStream pem = new FileInputStream(certificate)) {
                    return CertificateFactory.getInstance("X.509").generateCertificate(pem).getPublicKey();
                }
            default:
                throw new IllegalArgumentException("unknown key source " + source);
        }
    }

    // KeyValue reads RSA and DSA keys itself; the dsig11 elliptic-curve form has a class of its own.
    private static PublicKey keyValue(KeyValue value) throws Exception {
        PublicKey key = value.getPublicKey();
        if (key != null) {
            return key;
        }
        Element ec = XMLUtils.selectDs11Node(value.getElement().getFirstChild(), "ECKeyValue", 0);
        return ec == null ? null : new ECKeyValue(ec, value.getBaseURI()).getPublicKey();
    }
}
